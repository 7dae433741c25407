// avrdude.exe as a flash run starts it: hidden, its progress and end reported later, or in a
// console window of its own, waited for; and its command line in the system's ANSI code page,
// which is what avrdude reads. The binding is avrdude_launcher_win32.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamrik {

// The outcome of a finished avrdude, or why it could not be started.
struct AvrdudeExit {
  std::optional<std::string> start_error;  // set when avrdude could not be started
  std::uint32_t exit_code = 0;
  std::string reason;  // hidden runs: the error line avrdude gave, empty when none
  std::string output;  // hidden runs: what avrdude wrote (bounded, see RunOutput), as UTF-8
  bool answered = false;  // hidden runs: the board's bootloader answered at some attempt
};

// Starts avrdude.exe (a bare program name, found by the system's search rule) with a
// command line of "avrdude.exe", one space and the parameter line.
class AvrdudeLauncher {
 public:
  virtual ~AvrdudeLauncher() = default;
  // Starts a hidden run. Returns why it could not start, or nothing when it runs; its progress
  // and its end come later, on the window thread, to FlashRunner::OnHiddenProgress and
  // OnHiddenExit with this run id.
  virtual std::optional<std::string> StartHidden(std::uint32_t run_id, const std::string& parameters) = 0;
  // Ends the hidden run held so far, if any (its avrdude is terminated); nothing more is
  // reported for it. Never waits on the window thread.
  virtual void StopHidden() = 0;
  // Ends the held hidden run's avrdude without waiting; unlike StopHidden, its end is still
  // reported to OnHiddenExit, with what it wrote.
  virtual void EndHidden() = 0;
  // True once the held hidden run's avrdude has been seen reaching the board, at any attempt:
  // asked again before a run that reported no answer is ended, since the report was posted
  // and avrdude goes on trying meanwhile.
  virtual bool HiddenAnswered() const { return false; }
  // Runs avrdude in a console window of its own and returns once it has exited. The window
  // keeps painting meanwhile; no other event is handled before the return.
  virtual AvrdudeExit RunConsole(const std::string& parameters) = 0;
};

// avrdude reads its command line in the system's ANSI code page.
class AnsiPaths {
 public:
  virtual ~AnsiPaths() = default;
  // True when every character of the text exists in the ANSI code page.
  virtual bool Representable(std::string_view text) const = 0;
  // The short (8.3) form of an existing path, or nothing where the volume has none.
  virtual std::optional<std::string> ShortPath(std::string_view path) const = 0;
  // The avrdude.conf beside the avrdude.exe a run starts, when there is one.
  virtual std::optional<std::string> AvrdudeConfig() const { return std::nullopt; }
  // The full path of the avrdude.exe a run starts, as the system's search finds it.
  virtual std::optional<std::string> AvrdudeProgram() const { return std::nullopt; }
};

}  // namespace tamrik
