// avrdude.exe started for real: hidden with pipes and a reader thread, or in a console
// window of its own with the window thread waiting.
//
// Every avrdude runs in a job object that kills its processes when the job's handle closes,
// so no avrdude outlives its run: not at a new run, not at the close, and not when the tool
// itself is ended abruptly (the system then closes the handle). A port held by a left-over
// avrdude would make every later run fail.
//
// The hidden reader blocks in ReadFile on avrdude's error stream; it feeds what it reads to
// the output reader and posts only changes of progress, and at the end (the stream drained,
// the process exited) the exit code and the reason line. So a flood of output costs no
// messages and no memory, and a silent avrdude costs no processor time.
//
// A stop ends avrdude and waits for its reader a bounded time: an avrdude that cannot be
// ended (stuck in a serial driver) keeps its error stream open, and its reader, which owns
// what it reads and waits on, is then let go to end by itself.
#pragma once

#include <windows.h>

#include <memory>

#include "core/texts.h"
#include "flash/avrdude_launcher.h"
#include "flash/avrdude_output.h"
#include "win32/handle_win32.h"
#include "win32/messages_win32.h"
#include "win32/worker_thread_win32.h"

namespace tamrik::win32 {

// The program every run starts: a bare name, found by the system's search rule.
inline constexpr wchar_t kAvrdudeProgram[] = L"avrdude.exe";

class AvrdudeLauncherWin32 final : public AvrdudeLauncher {
 public:
  // Reports of hidden runs go to this window (kFlashProgress, kFlashNoAnswer, kFlashEnded).
  // Its own start errors in the language of the texts.
  AvrdudeLauncherWin32(HWND target, Texts texts);
  ~AvrdudeLauncherWin32() override;
  AvrdudeLauncherWin32(const AvrdudeLauncherWin32&) = delete;
  AvrdudeLauncherWin32& operator=(const AvrdudeLauncherWin32&) = delete;

  std::optional<std::string> StartHidden(std::uint32_t run_id, const std::string& parameters) override;
  void StopHidden() override;
  void EndHidden() override;
  bool HiddenAnswered() const override;
  AvrdudeExit RunConsole(const std::string& parameters) override;

  // kFlashEnded of the held run: its reader has ended and is joined, its handles released.
  void OnHiddenEnded(std::uint32_t run_id);

 private:
  struct HiddenRun;
  HWND target_;
  Texts texts_;
  std::unique_ptr<HiddenRun> held_;
};

// The ANSI code page's view of paths, for avrdude's command line.
class AnsiPathsWin32 final : public AnsiPaths {
 public:
  bool Representable(std::string_view text) const override;
  std::optional<std::string> ShortPath(std::string_view path) const override;
  std::optional<std::string> AvrdudeConfig() const override;
  std::optional<std::string> AvrdudeProgram() const override;
};

// A hidden run's progress as kFlashProgress carries it, and back.
LPARAM PackProgress(const FlashProgress& progress);
FlashProgress UnpackProgress(LPARAM lp);

// What the reader of a hidden run posts (the list is in win32/messages_win32.h).
template <>
struct MessagePayload<kFlashProgress> : Packed<FlashProgress, PackProgress, UnpackProgress> {};
template <>
struct MessagePayload<kFlashEnded> : Owned<AvrdudeExit> {};
template <>
struct MessagePayload<kFlashNoAnswer> : Owned<std::string> {};

// Why a program could not be started, for the failure status.
std::string StartErrorText(DWORD error, const Texts& texts);

}  // namespace tamrik::win32
