// Flash runs: one execution of avrdude.exe with the parameter line composed last, framed by
// the status indicator.
//
// A run is started only by StartFlashRun (a click on the status picture, or the end of the
// auto-flash delay). The console mode, taken at that moment, chooses how avrdude runs:
//  - hidden: without a window, its error stream read on a worker, which reports the
//    progress of the write and verify and, once avrdude has exited and the stream is
//    drained, its exit code and the line that gave the reason of a failure;
//  - console: in a console window of its own, the window thread waiting until it exits.
// Either way the run ends when avrdude exits: exit code 0 shows "Готово." and 2000 ms later
// "Нет изменений."; any other code, or an avrdude that cannot be started, shows the failure
// status with the reason, which stays until the next status change.
//
// A rebuild is never reported as "no changes": a rewrite of the HEX file while "Готово." waits
// for its 2000 ms ends that wait (the change stays shown), and a run during which the file was
// rewritten is followed by "Прошивка изменилась!", since the board holds the older firmware.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/data.h"
#include "core/texts.h"
#include "core/timer.h"
#include "flash/avrdude_output.h"
#include "flash/board_table.h"
#include "flash/mode_toggle.h"
#include "settings/settings_store.h"

namespace tamrik {

// How avrdude runs, as the console setting holds it.
enum class ConsoleMode : std::int32_t { kHidden = 0, kShown = 1 };

struct FlashTimings {
  static constexpr std::uint32_t kStartDelayMs = 100;  // from StartFlashRun to avrdude's start
  static constexpr std::uint32_t kDoneDelayMs = 2000;  // from "Готово." to "Нет изменений."
};

// Status indices the runs show.
struct FlashStatus {
  static constexpr int kNoChanges = 0;
  static constexpr int kChanged = 1;
  static constexpr int kFlashing = 2;
  static constexpr int kDone = 3;
};

// Lines the status tooltip adds under the status text while something needs the user's eye:
// the HEX file's folder is not being watched; the settings are not being kept; the board moved
// to another port; the tool chose the board's twin (until the next run).
enum class StatusNote { kWatch, kSettings, kPort, kBoard };
inline constexpr int kStatusNoteCount = 4;

// What started a run: a click, or the auto-flash delay after a rewrite.
enum class FlashTrigger { kClick, kAuto };

// What a run shows; the status indicator implements it.
class FlashStatusSink {
 public:
  virtual ~FlashStatusSink() = default;
  virtual void ShowStatus(int index) = 0;
  // Sets one note's line (an empty text takes it away); the picture does not change.
  virtual void SetNote(StatusNote note, std::string_view text) = 0;
  // The failure status, with why the run failed.
  virtual void ShowFailure(std::string_view reason) = 0;
  // How far a hidden run's write or verify has come.
  virtual void ShowProgress(const FlashProgress& progress) = 0;
  // A line under the status text, until the status changes.
  virtual void ShowDetail(std::string_view /*text*/) {}
};

// The outcome of a finished avrdude, or why it could not be started.
struct AvrdudeExit {
  std::optional<std::string> start_error;  // set when avrdude could not be started
  std::uint32_t exit_code = 0;
  std::string reason;  // hidden runs: the error line avrdude gave, empty when none
  std::string output;  // hidden runs: what avrdude wrote (bounded, see RunOutput), as UTF-8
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
};

// The parameter line as avrdude can read it: unchanged when the ANSI code page holds it;
// otherwise every occurrence of the HEX path is replaced by its short form. Nothing when
// even that cannot be read.
std::optional<std::string> ParametersForAnsi(const std::string& line, const std::string& hex_path,
                                             const AnsiPaths& paths);
// avrdude finds its avrdude.conf by the ANSI form of its own folder; where the code page lacks
// that folder's letters, the line is given "-C" with the file's short path first. Unchanged
// when the line has a -C of its own, or no short path can be read either.
std::string WithConfigPath(const std::string& line, const AnsiPaths& paths);

// Reasons the tool gives itself (avrdude's own lines are shown as avrdude wrote them); the
// fixed ones are TextId::kUnreadablePath and, the last line of a hidden run's failure status,
// TextId::kWholeOutput.
struct FlashReasons {
  static std::string ExitCode(const Texts& texts, std::uint32_t code);
  static std::string BothSpeeds(const Texts& texts, std::string_view first, std::string_view second);
  static std::string TwinChosen(const Texts& texts, const Board& twin);
};

class FlashRunner {
 public:
  struct Parts {
    TimerFactory& timers;
    FlashStatusSink& status;
    AvrdudeLauncher& launcher;
    const AnsiPaths& ansi;
    SettingsStore& store;
    std::function<std::string()> parameters;  // the line composed last
    std::function<std::string()> hex_path;    // the HEX path of that line
    std::function<void(bool)> show_console_show_button;
    std::function<void(bool)> show_console_hide_button;
    // The board and its line; without it the HEX file is not checked and no twin is tried.
    RunBoard* board = nullptr;
    // The file's bytes, or nothing when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> read_file;
  };

  FlashRunner(Parts parts, Texts texts);
  FlashRunner(const FlashRunner&) = delete;
  FlashRunner& operator=(const FlashRunner&) = delete;

  // Reads the HEX file first (when the line names it): a file that cannot be flashed shows the
  // failure status and no run starts; one still being written, in auto-flash mode, changes
  // nothing (its next rewrite decides).
  void StartFlashRun(FlashTrigger trigger = FlashTrigger::kClick);
  // The stored value (ModeToggle::Apply): ConsoleShowButton ("Показывать консоль") names
  // console runs, ConsoleHideButton ("Прятать консоль") hidden ones.
  void ApplyConsoleMode(const TData& v);
  // A click on a console button: ConsoleShowButton picks hidden runs, ConsoleHideButton
  // console runs.
  void PickConsoleMode(ConsoleMode mode);
  // The HEX file was rewritten (before the change is shown).
  void OnHexRewritten();

  // Reports of a hidden run, on the window thread; those of a run no longer held are dropped.
  void OnHiddenProgress(std::uint32_t run_id, const FlashProgress& progress);
  void OnHiddenExit(std::uint32_t run_id, const AvrdudeExit& exit);
  // A hidden run's avrdude found nothing answering its first attempt (output: what it wrote
  // so far). For a board with a twin, on a line that takes the baud rate, that avrdude is
  // ended and the run goes on at the twin's speed, once.
  void OnHiddenNoAnswer(std::uint32_t run_id, const std::string& output);

  // The last hidden run's parameter line and output (both speeds' when the twin was tried).
  const std::string& whole_output() const { return whole_output_; }

  // 1: runs are hidden; 0: runs show the console; anything else (a hand-edited setting):
  // StartFlashRun does nothing.
  std::int32_t hidden_state() const { return console_mode_.state(); }
  // The hidden run held now, if any.
  std::optional<std::uint32_t> held_run() const { return held_run_; }

 private:
  bool HexFileAllows(FlashTrigger trigger);
  // The line as avrdude can read it, or nothing (and the failure shown).
  std::optional<std::string> Readable(const std::string& line);
  void StartHidden(const std::string& line);
  void LaunchHidden();
  void LaunchConsole();
  // The line for a new run, after the held run has ended; nothing (and the failure shown)
  // when avrdude could not read it.
  std::optional<std::string> BeginLaunch();
  void StartDoneTimer(OneShotTimer& timer);
  void OnDoneTimeOver();

  Parts parts_;
  Texts texts_;
  ModeToggle console_mode_;
  std::unique_ptr<OneShotTimer> hidden_start_timer_;
  std::unique_ptr<OneShotTimer> console_start_timer_;
  std::unique_ptr<OneShotTimer> hidden_done_timer_;
  std::unique_ptr<OneShotTimer> console_done_timer_;
  std::optional<std::uint32_t> held_run_;
  std::uint32_t next_run_id_ = 1;
  // The HEX file was rewritten after avrdude of the current or last run had started.
  bool rewritten_during_run_ = false;
  // The HEX file checked at the start of the run: its size and the room for it.
  std::optional<std::uint32_t> hex_size_;
  std::uint32_t room_ = kChipFlashBytes;
  int twin_ = -1;        // the twin a run that finds no answer goes on with
  int tried_twin_ = -1;  // the twin the run went on with
  bool board_noted_ = false;
  std::string whole_output_;
};

}  // namespace tamrik
