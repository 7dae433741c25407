// Flash runs: executions of avrdude.exe with the parameter line composed last, framed by the
// status indicator.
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
// The course of runs is two regions that go side by side, each one state (a variant whose
// alternatives carry their own data):
//  - the held avrdude (Held): none; "Готово." showing; a first attempt at the board's own
//    speed; an attempt at its twin's speed; writing (the board answered); stalled;
//  - the next build (NextBuild): none; its bytes being read; refused and waiting for the held
//    avrdude to end; a start pending.
// Each event is handled per state of the region it concerns, in one place: the HEX file's
// bytes, another path and the start timer concern the next build; progress, "no answer", exit,
// stall and the done timer concern the held avrdude; a click and a rewrite concern both. Each
// timer belongs to one state (start: a start pending; stall: writing; done: "Готово.") and runs
// exactly while that state holds.
//
// Every avrdude start, the first and the twin's retry, goes through one gate (Launch): it
// starts avrdude only with a file whose bytes were checked after its last rewrite, under the
// path and for the board named now (otherwise it reads and checks again first), at a port the
// system lists, with the line composed there, and the whole output names the file, the port
// and the speed of each start.
//
// The orders that matter:
//  - a new run ends and forgets the avrdude held so far when it begins ("Прошиваю ..."):
//    nothing that avrdude reports afterwards shows, starts a timer or changes the board;
//  - a refusal (a file that cannot be flashed, a port that is gone) ends only what has not
//    begun, a pending start and a read on its way; a hidden avrdude already running read the
//    build before it and writes it to the end; the refusal then says whether that build was
//    written, whether the avrdude ended before or after the refused bytes came;
//  - a rebuild is never reported as "no changes": a rewrite of the HEX file while "Готово."
//    waits for its 2000 ms ends that wait (the change stays shown), and a run during which
//    the file was rewritten is followed by "Прошивка изменилась!", since the board holds the
//    older firmware;
//  - another path ends what was for the file named before and has not begun (a read, a
//    pending start, a refusal waiting): nothing of that file is flashed or said.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/data.h"
#include "core/texts.h"
#include "core/timer.h"
#include "flash/avrdude_launcher.h"
#include "flash/avrdude_output.h"
#include "flash/board_table.h"
#include "flash/flash_status.h"
#include "flash/hex_check.h"
#include "flash/hex_file_reader.h"
#include "flash/mode_toggle.h"
#include "settings/settings_store.h"

namespace tamrik {

// How avrdude runs, as the console setting holds it.
enum class ConsoleMode : std::int32_t { kHidden = 0, kShown = 1 };

struct FlashTimings {
  static constexpr std::uint32_t kStartDelayMs = 100;  // from StartFlashRun to avrdude's start
  static constexpr std::uint32_t kDoneDelayMs = 2000;  // from "Готово." to "Нет изменений."
  // A hidden run's write or verify without progress this long has lost the board: a page takes
  // well under a second even at 57600 baud, while avrdude waits out its serial timeout for
  // every page still to come (minutes), or for ever.
  static constexpr std::uint32_t kStallMs = 15000;
};

// What started a run: a click, or the auto-flash delay after a rewrite.
enum class FlashTrigger { kClick, kAuto };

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
  // The board did not answer at its own speed, and the twin it may be cannot hold the file.
  static std::string TwinCannotHold(const Texts& texts, const Board& board, const Board& twin);
  // Only the twin's room holds the file, so only the twin's speed was tried, and nothing
  // answered there.
  static std::string TwinOnlyUnanswered(const Texts& texts, const Board& board, const Board& twin);
  // The stored port is not among the system's ports.
  static std::string MissingPort(const Texts& texts, std::string_view port);
};

// The HEX file as the check before a run left it.
struct CheckedFile {
  bool checked = false;  // false: the line does not name the file, or nothing reads it
  // What it was checked under: the path, the board, and the rewrites and path changes seen
  // when its read began. A start is let through only while all of them still hold.
  std::string path;
  int board = -1;
  std::uint64_t rewrites = 0;
  std::uint64_t renames = 0;
  std::optional<HexVerdict> verdict;  // against the board's room; nothing when not read
  std::optional<std::uint32_t> size;  // a file that fits; nothing when not read (avrdude says why)
  std::uint32_t room = kChipFlashBytes;
  int twin = -1;  // the twin of the board named then, on a line that takes the baud rate
  std::optional<HexVerdict> twin_verdict;  // against the twin's room
  bool twin_only = false;                  // only the twin's room holds it
};

// What one avrdude start is given.
struct FlashStart {
  CheckedFile file;
  bool hidden = true;
  FlashTrigger trigger = FlashTrigger::kClick;
  int speed = -1;  // the twin whose speed this start takes; -1: the board's own
  int twin = -1;   // the twin a first attempt that finds no answer goes on with; -1: none
};

// A hidden avrdude started by the gate.
struct LaunchedRun {
  std::uint32_t id = 0;
  FlashStart start;
  bool rewritten = false;  // the HEX file was rewritten after this avrdude read it
};

// The region of the held avrdude: one alternative at a time.
namespace held {
struct None {};
struct Done {  // "Готово." shows; the done timer runs
  bool rewritten = false;
};
struct FirstAttempt {  // at the board's own speed; the board has not answered yet
  LaunchedRun run;
};
struct AtTwinSpeed {  // at the twin's speed (the retry, or a file only the twin's room holds)
  LaunchedRun run;
};
struct Writing {  // the board answered: the write or verify goes on; the stall timer runs
  LaunchedRun run;
};
struct Stalled {  // ended for want of progress, its failure shown; its last words are to come
  std::uint32_t id = 0;
};
}  // namespace held
using Held = std::variant<held::None, held::Done, held::FirstAttempt, held::AtTwinSpeed, held::Writing, held::Stalled>;

// The region of the next build: one alternative at a time.
namespace next {
// What a read's verdict leads to: a new run ("Прошиваю ..." and the start timer), the first
// attempt whose start was due, or the retry at the twin's speed.
enum class Then { kBegin, kLaunch, kRetry };
// What became of the avrdude held when the read began: none was; it runs; it wrote its build;
// it failed, and its failure shows; it was ended for this run's sake, without a word.
enum class Before { kNone, kRunning, kWritten, kFailed, kNotWritten };
struct None {};
struct Reading {  // the HEX file's bytes are on their way
  std::uint32_t id = 0;
  FlashTrigger trigger = FlashTrigger::kClick;
  bool hidden = true;
  Then then = Then::kBegin;
  int twin = -1;  // kRetry: the twin whose speed is tried
  Before before = Before::kNone;
  bool stale = false;  // the file was rewritten after the read began
};
struct Refused {  // waits for the held avrdude's end, then shows
  std::string reason;
};
struct StartPending {  // "Прошиваю ..." shows; avrdude starts when the start timer ends
  FlashStart start;
};
}  // namespace next
using NextBuild = std::variant<next::None, next::Reading, next::Refused, next::StartPending>;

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
    // Reads the HEX file for its check; without it the file is not checked.
    HexFileReader* hex_reader = nullptr;
    // The port's name when the port the runs go to is not among the system's ports (once the
    // ports have been scanned); empty otherwise.
    std::function<std::string()> missing_port;
    // The selected port's name (the line's %1), empty when none.
    std::function<std::string()> port;
  };

  FlashRunner(Parts parts, Texts texts);
  FlashRunner(const FlashRunner&) = delete;
  FlashRunner& operator=(const FlashRunner&) = delete;

  // A port the system does not list, or no board selected for a line that takes the baud
  // rate, is said (the failure status) and nothing starts.
  // Otherwise the HEX file is read first (when the line names it), and the run starts when its
  // bytes arrive (OnHexRead): a file that cannot be flashed is refused; one still being
  // written, in auto-flash mode, is left to its next rewrite ("Прошивка изменилась!"). A
  // refusal ends only what has not begun (a pending start, a read on its way): a hidden
  // avrdude already running writes its build to the end, and then the refusal shows, saying
  // whether that build was written.
  void StartFlashRun(FlashTrigger trigger = FlashTrigger::kClick);
  // The HEX file's bytes for the read with this id (nothing: it cannot be read). A read that a
  // later run or another path has superseded is dropped; one that a rewrite of the file has
  // superseded gives way to a read of the rebuilt file, whose verdict decides.
  void OnHexRead(std::uint32_t id, const std::optional<std::string>& bytes);
  // The HEX path now names another file: a read on its way and a pending start, both for the
  // file named before, end ("Нет изменений."), and so does a refusal waiting for the held
  // avrdude; an avrdude already running goes on.
  void OnHexPathChanged();
  // The stored value (ModeToggle::Apply): ConsoleShowButton ("Показывать консоль") names
  // console runs, ConsoleHideButton ("Прятать консоль") hidden ones.
  void ApplyConsoleMode(const TData& v);
  // A click on a console button: ConsoleShowButton picks hidden runs, ConsoleHideButton
  // console runs.
  void PickConsoleMode(ConsoleMode mode);
  // The HEX file was rewritten (before the change is shown); a read on its way is made again,
  // and a start pending reads the file again before avrdude does.
  void OnHexRewritten();

  // Reports of a hidden run, on the window thread; those of a run no longer held are dropped.
  void OnHiddenProgress(std::uint32_t run_id, const FlashProgress& progress);
  void OnHiddenExit(std::uint32_t run_id, const AvrdudeExit& exit);
  // A hidden run's avrdude found nothing answering its first attempt (output: what it wrote
  // so far). For a board with a twin, on a line that takes the baud rate, unless avrdude has
  // reached the board since (the launcher is asked again), that avrdude is ended and the run
  // goes on at the twin's speed, once, through the gate; a file the twin's room cannot hold is
  // refused instead.
  void OnHiddenNoAnswer(std::uint32_t run_id, const std::string& output);

  // The last run's avrdude.exe (its full path, and its version when it named it), then for
  // each start (both speeds' when the twin was tried) its file, port and speed, its parameter
  // line and, for a hidden run, its output.
  const std::string& whole_output() const { return whole_output_; }

  // 1: runs are hidden; 0: runs show the console; anything else (a hand-edited setting):
  // StartFlashRun does nothing.
  std::int32_t hidden_state() const { return console_mode_.state(); }
  const Held& held() const { return held_; }
  const NextBuild& next_build() const { return next_; }
  // The hidden avrdude held now, if any (its id).
  std::optional<std::uint32_t> held_run() const;

 private:
  // The outcome of the held avrdude, decided once where it ends.
  struct Outcome {
    bool written = false;
    std::string failure;  // shown when not written
    int keep_twin = -1;   // the twin that answered: it becomes the board
    std::string detail;   // written: what the file takes of the room
  };
  static Outcome Failed(std::string failure, int keep_twin = -1) { return {false, std::move(failure), keep_twin, {}}; }

  // ---- The regions: every change goes through these, which start and stop the timers. ----
  void SetHeld(Held state);
  void SetNext(NextBuild state);
  // The running hidden avrdude (first attempt, at the twin's speed, writing), or null.
  const LaunchedRun* Running() const;
  LaunchedRun* Running();

  // ---- The next build ----
  bool ChecksFile() const;
  // Reads the HEX file (when the line names it) and decides on its bytes, or decides at once.
  void Read(next::Reading reading);
  // Decides on the file's bytes: starts the run, refuses the file, or leaves a file still being
  // written in auto-flash mode to its next rewrite.
  void Decide(const next::Reading& reading, const std::optional<std::string>& bytes);
  CheckedFile Check(const std::optional<std::string>& bytes) const;
  // The held avrdude ends and is forgotten; "Прошиваю ..."; the start timer.
  void Begin(FlashStart start);
  // A file or a port that will not do: what has not begun ends, and the reason shows now or,
  // while a hidden avrdude writes the build before, when it ends.
  void Refuse(std::string reason, next::Before before);
  void OnStartTimeOver();

  // ---- The gate ----
  bool IsFresh(const CheckedFile& file) const;
  // Why no avrdude can start now: no board selected for a line that takes the baud rate, or
  // a port the system does not list; nothing when both are there.
  std::optional<std::string> UnfitReason() const;
  // Starts avrdude with the start's file, or reads the file again first; retry: the start is
  // the twin's, after a first attempt that this run has ended.
  void Launch(FlashStart start, bool retry);
  void ReadAgain(const FlashStart& start, bool retry);
  // The line as avrdude can read it, or nothing (the failure is then the reason).
  std::optional<std::string> Readable(const std::string& line, std::string& failure) const;
  void RecordStart(const FlashStart& start, const std::string& line, bool first);

  // ---- The held avrdude ----
  void OnDoneTimeOver();
  void OnStalled();
  // The held avrdude (or one that could not start, or a console run) has ended with this
  // outcome: it shows, or a refusal waiting for it shows, and a read on its way learns it.
  void Ended(const Outcome& outcome);
  Outcome Succeeded(const FlashStart& start) const;
  // The board did not answer at its own speed, and its twin's room cannot hold the file (or
  // the file, read again meanwhile, cannot be flashed at all).
  Outcome TwinRefusal(const CheckedFile& file) const;
  std::string FailureOf(const LaunchedRun& run, bool wrote, const AvrdudeExit& exit) const;

  std::uint32_t RoomOf(int index) const;
  int TwinOfBoard() const;
  void ShowRefusal(std::string_view reason, next::Before before);

  Parts parts_;
  Texts texts_;
  ModeToggle console_mode_;
  Held held_;
  NextBuild next_;
  std::unique_ptr<OneShotTimer> start_timer_;  // runs while a start is pending
  std::unique_ptr<OneShotTimer> stall_timer_;  // runs while the held avrdude writes
  std::unique_ptr<OneShotTimer> done_timer_;   // runs while "Готово." shows
  bool board_noted_ = false;  // the note says a twin was chosen, until the next run begins
  std::uint64_t rewrites_ = 0;
  std::uint64_t renames_ = 0;
  std::uint32_t next_run_id_ = 1;
  std::uint32_t next_read_id_ = 1;
  std::string whole_output_;
  std::size_t version_at_ = std::string::npos;  // where in whole_output_ the version goes
};

}  // namespace tamrik
