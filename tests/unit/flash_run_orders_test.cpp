// The flash run met by random orders of its events: clicks and auto-flash starts, the HEX
// file's bytes (for the current read or a superseded one), rewrites that leave a file of any
// verdict, another path, avrdude's progress, its "no answer" (the twin's retry) and its exit
// (of the run held or of one ended long ago), the console mode, the port coming and going, the
// line's template with and without the baud rate, and time passing. After every event the
// rules that must always hold are checked; and where an avrdude's exit could as well have come
// a moment before or after the next build's bytes or a rewrite, both orders are played from the
// same start and must end on the same status. A sequence that breaks a rule is printed with its
// seed, and a seed that once found a fault stays in kFoundFaults.
#include "flash/flash_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_settings_store.h"
#include "doubles/flash_run_fakes.h"
#include "doubles/flash_runner_parts.h"

namespace tamrik {
namespace {

using testing::AsciiPaths;
using testing::HexOfSize;

const Texts kRussian(Language::kRussian);
const std::array<std::string, 2> kPaths = {"C:\\fw\\blink.hex", "C:\\fw\\other.hex"};

// What a rebuild may leave, by kind: fits every board; fits only the 115200 boards' room; fits
// no board; still being written; not Intel HEX; cannot be read.
constexpr int kFileKinds = 6;
const std::optional<std::string>& FileOfKind(int kind) {
  static const std::array<std::optional<std::string>, kFileKinds> files = {
      ":0400000001020304F2\r\n:00000001FF\r\n", HexOfSize(31008), HexOfSize(32512), ":0400000001020304F2\r\n",
      "hello\r\n", std::nullopt};
  return files[static_cast<std::size_t>(kind)];
}

// Whether a file of this kind may be written into this room (one that cannot be read goes to
// avrdude, which says why).
bool MayWrite(int kind, std::uint32_t room) {
  const std::optional<std::string>& file = FileOfKind(kind);
  return !file || CheckHex(*file, room).kind == HexVerdict::Kind::kFits;
}

// What the runner showed, in order, each with the event it came from. "changed" is the
// auto-flash side's "Прошивка изменилась!" on a rewrite, which the runner does not show itself.
struct Item {
  std::size_t event;
  std::uint64_t at;
  std::string what;
};

class OrderSink : public FlashStatusSink {
 public:
  explicit OrderSink(const testing::FakeClock& clock) : clock_(clock) {}
  void ShowStatus(StatusIndex status) override { Add("status " + testing::StatusName(status)); }
  void ShowFailure(std::string_view reason) override { Add("failure: " + std::string(reason)); }
  void ShowProgress(const FlashProgress&) override { Add("progress"); }
  void SetNote(StatusNote, std::string_view text) override { Add("note: " + std::string(text)); }
  void ShowDetail(std::string_view text) override { Add("detail: " + std::string(text)); }
  void Changed() { Add("changed"); }
  std::vector<Item> items;
  std::size_t event = 0;

 private:
  void Add(std::string what) { items.push_back({event, clock_.now(), std::move(what)}); }
  const testing::FakeClock& clock_;
};

// The runner's own statuses (not the auto side's, notes, details or progress).
bool IsStatusItem(const Item& item) { return item.what.starts_with("status") || item.what.starts_with("failure"); }

// The status a person sees last, the auto side's included.
std::string LastStatus(const std::vector<Item>& items) {
  for (std::size_t k = items.size(); k-- > 0;) {
    if (items[k].what == "changed") return "status Changed";
    if (IsStatusItem(items[k])) return items[k].what;
  }
  return {};
}

// What the sequence varies besides the runner's own events: the path named, each file's
// version and what each version holds, the port's presence and the line's template; and what
// the reads asked for and which bytes the runner took.
struct World {
  int path = 0;
  std::array<int, 2> version{0, 0};
  std::map<std::pair<int, int>, int> kind;  // (path, version): the kind of file it holds
  bool port_listed = true;
  bool uses_baud = true;
  std::map<std::uint32_t, std::pair<int, int>> reads;  // read id: the (path, version) asked for
  std::set<std::pair<int, int>> taken;                 // (path, version) whose bytes the runner took
  std::pair<int, int> now() const { return {path, version[static_cast<std::size_t>(path)]}; }
};

// The board list and the line composed from it: "-P\\.\COM3 -b<baud> -Uflash:w:"<path>":i",
// without -b where the template lacks the baud rate. Choosing a board makes it the board.
class ModelBoard : public RunBoard {
 public:
  explicit ModelBoard(const World& world) : world_(world) {}
  int board() const override { return index; }
  bool TemplateUses(Placeholder placeholder) const override { return placeholder != Placeholder::kBaud || world_.uses_baud; }
  bool BuiltInTemplate() const override { return true; }
  std::string LineAtBaud(std::string_view baud) const override {
    return "-P\\\\.\\COM3" + (world_.uses_baud ? " -b" + std::string(baud) : std::string()) + " -Uflash:w:\"" +
           kPaths[static_cast<std::size_t>(world_.path)] + "\":i";
  }
  void Choose(int i) override {
    chosen.push_back(i);
    index = i;
  }
  std::string Line() const { return LineAtBaud(BoardAt(index)->baud); }
  int index = 0;
  std::vector<int> chosen;

 private:
  const World& world_;
};

// Reads wait until the sequence answers them.
class ModelReader : public HexFileReader {
 public:
  explicit ModelReader(World& world) : world_(world) {}
  void Read(std::uint32_t id, const std::string&) override {
    pending.push_back(id);
    world_.reads[id] = world_.now();
  }
  std::vector<std::uint32_t> pending;

 private:
  World& world_;
};

// avrdude as the runs see it: which one is alive, and every call, so a rule can ask what an
// event did. Two alive at once is a fault by itself, and so is a start with a file, a port or
// a speed that the rules do not allow.
class ModelLauncher : public AvrdudeLauncher {
 public:
  ModelLauncher(const World& world, const ModelBoard& board) : world_(world), board_(board) {}
  std::optional<std::string> StartHidden(std::uint32_t run_id, const std::string& parameters) override {
    ++calls;
    CheckStart(parameters);
    if (fail_start) return std::string("avrdude.exe не найден");
    if (alive) faults.push_back("avrdude " + std::to_string(run_id) + " started while " + std::to_string(*alive) + " lives");
    alive = run_id;
    line = parameters;
    started.push_back(run_id);
    return std::nullopt;
  }
  void StopHidden() override {
    ++calls;
    ++stops;
    alive.reset();
  }
  void EndHidden() override {
    ++calls;
    ++stops;
  }
  bool HiddenAnswered() const override { return answered; }
  AvrdudeExit RunConsole(const std::string& parameters) override {
    ++calls;
    CheckStart(parameters);
    if (alive) faults.push_back("a console avrdude started while " + std::to_string(*alive) + " lives");
    line = parameters;
    ++console_runs;
    return console_exit;
  }
  // The window thread took the held avrdude's end: it is no longer alive.
  void Reported(std::uint32_t run_id) {
    if (alive == run_id) alive.reset();
  }

  std::optional<std::uint32_t> alive;
  std::vector<std::uint32_t> started;
  std::string line;  // the last line an avrdude was started with
  std::pair<int, int> last_file;  // the (path, version) it read
  std::vector<std::string> faults;
  int calls = 0, stops = 0, console_runs = 0;
  bool fail_start = false;
  bool answered = false;
  AvrdudeExit console_exit;

 private:
  // Every start names the file whose bytes the runner took after its last rewrite, under the
  // path named now, at a port the system lists, at a speed whose room holds it.
  void CheckStart(const std::string& parameters) {
    last_file = world_.now();
    if (!world_.port_listed) faults.push_back("avrdude started at a port the system does not list");
    if (parameters.find(kPaths[static_cast<std::size_t>(world_.path)]) == std::string::npos)
      faults.push_back("avrdude started with another path than the one named: " + parameters);
    if (world_.taken.count(world_.now()) == 0)
      faults.push_back("avrdude started with a file whose bytes no check has seen since its last rewrite");
    const std::size_t b = parameters.find(" -b");
    const std::uint32_t room = b == std::string::npos                   ? BoardAt(board_.index)->room
                               : parameters.compare(b, 9, " -b115200") == 0 ? kOptibootRoom
                                                                            : kOldBootloaderRoom;
    const auto kind = world_.kind.find(world_.now());
    if (kind != world_.kind.end() && !MayWrite(kind->second, room))
      faults.push_back("avrdude started with a file its speed's room cannot hold: " + parameters);
  }
  const World& world_;
  const ModelBoard& board_;
};

enum class Kind {
  kClick,
  kAuto,
  kBytes,
  kRewrite,
  kOtherPath,
  kProgress,
  kNoAnswer,
  kExit,
  kTime,
  kConsoleMode,
  kPort,
  kTemplate,
};
constexpr int kKinds = 12;

// One event with everything it carries, so that it plays the same in every replay.
struct Step {
  Kind kind = Kind::kTime;
  std::uint32_t id = 0;    // kBytes: the read; kProgress, kNoAnswer, kExit: the run
  int value = 0;           // kRewrite: the new file's kind; kTime: ms; kConsoleMode: the stored value
  bool fail_start = false;  // kClick, kAuto, kNoAnswer: the next avrdude cannot start
  bool answered = false;    // kNoAnswer: the board answered since
  FlashProgress progress;
  AvrdudeExit exit;  // kExit; kClick, kAuto: a console run's exit
};

Step StepOf(Kind kind, std::uint32_t id) {
  Step s;
  s.kind = kind;
  s.id = id;
  return s;
}

std::string Describe(const Step& s) {
  switch (s.kind) {
    case Kind::kClick: return "click";
    case Kind::kAuto: return "auto";
    case Kind::kBytes: return "bytes of read " + std::to_string(s.id);
    case Kind::kRewrite: return "rewrite to a file of kind " + std::to_string(s.value);
    case Kind::kOtherPath: return "other path";
    case Kind::kProgress: return "progress of run " + std::to_string(s.id) + ": phase " + std::to_string(static_cast<int>(s.progress.phase));
    case Kind::kNoAnswer: return "no answer in run " + std::to_string(s.id) + (s.answered ? ", answered since" : "");
    case Kind::kExit:
      return "exit of run " + std::to_string(s.id) + ": code " + std::to_string(s.exit.exit_code) + (s.exit.answered ? ", answered" : "");
    case Kind::kTime: return "+" + std::to_string(s.value) + " ms";
    case Kind::kConsoleMode: return "console mode " + std::to_string(s.value);
    case Kind::kPort: return "port comes or goes";
    case Kind::kTemplate: return "template with or without the baud rate";
  }
  return {};
}

std::string StateOf(const FlashRunner& runner) {
  static const char* const held[] = {"none", "done", "first", "twin", "writing", "stalled"};
  static const char* const next[] = {"none", "reading", "refused", "pending"};
  return std::string(held[runner.held().index()]) + "/" + next[runner.next_build().index()];
}

// A runner with its world, set up from the seed alone, so that a replay starts the same.
class Model {
 public:
  explicit Model(std::uint32_t seed) {
    std::mt19937 setup(seed * 2654435761u + 1);
    const int boards[] = {0, 1, 2, 4};  // Uno, Nano (twin 4), Pro Mini, Nano 115200 (twin 1)
    board.index = boards[setup() % 4];
    world.kind[{0, 0}] = static_cast<int>(setup() % kFileKinds);
    world.kind[{1, 0}] = static_cast<int>(setup() % kFileKinds);
    runner.ApplyConsoleMode(TData(setup() % 4 == 0 ? 1 : 0));
  }

  void Apply(const Step& s) {
    switch (s.kind) {
      case Kind::kClick:
      case Kind::kAuto:
        launcher.fail_start = s.fail_start;
        launcher.console_exit = s.exit;
        return runner.StartFlashRun(s.kind == Kind::kClick ? FlashTrigger::kClick : FlashTrigger::kAuto);
      case Kind::kBytes: {
        const std::pair<int, int> file = world.reads.at(s.id);
        const auto* reading = std::get_if<next::Reading>(&runner.next_build());
        if (reading != nullptr && reading->id == s.id && !reading->stale) world.taken.insert(file);
        return runner.OnHexRead(s.id, FileOfKind(world.kind.at(file)));
      }
      case Kind::kRewrite: {
        int& version = world.version[static_cast<std::size_t>(world.path)];
        world.kind[{world.path, ++version}] = s.value;
        runner.OnHexRewritten();
        return sink.Changed();
      }
      case Kind::kOtherPath:
        world.path ^= 1;
        return runner.OnHexPathChanged();
      case Kind::kProgress:
        return runner.OnHiddenProgress(s.id, s.progress);
      case Kind::kNoAnswer:
        launcher.answered = s.answered;
        launcher.fail_start = s.fail_start;
        return runner.OnHiddenNoAnswer(s.id, "not responding");
      case Kind::kExit:
        launcher.Reported(s.id);
        return runner.OnHiddenExit(s.id, s.exit);
      case Kind::kTime:
        return clock.Advance(static_cast<std::uint64_t>(s.value));
      case Kind::kConsoleMode:
        return runner.ApplyConsoleMode(TData(s.value));
      case Kind::kPort:
        world.port_listed = !world.port_listed;
        return;
      case Kind::kTemplate:
        world.uses_baud = !world.uses_baud;
        return;
    }
  }

  Step Generate(std::mt19937& random) const {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    Step s;
    s.kind = static_cast<Kind>(pick(kKinds));
    const std::optional<std::uint32_t> held = runner.held_run();
    // Half the time, what is waiting is answered: the bytes of a read, a report of the
    // avrdude held, so that the states behind them are reached as often as the rest.
    if (pick(2) == 0) {
      if (!reader.pending.empty() && pick(2) == 0) s.kind = Kind::kBytes;
      else if (held) s.kind = std::array{Kind::kProgress, Kind::kNoAnswer, Kind::kExit}[static_cast<std::size_t>(pick(3))];
    }
    switch (s.kind) {
      case Kind::kClick:
      case Kind::kAuto:
        s.fail_start = pick(20) == 0;
        s.exit = {std::nullopt, static_cast<std::uint32_t>(pick(3) == 0 ? 1 : 0), "", {}};
        break;
      case Kind::kBytes:
        if (reader.pending.empty()) return Generate(random);
        s.id = pick(3) == 0 ? reader.pending[static_cast<std::size_t>(pick(static_cast<int>(reader.pending.size())))]
                            : reader.pending.back();
        break;
      case Kind::kRewrite:
        s.value = pick(kFileKinds);
        break;
      case Kind::kProgress:
      case Kind::kNoAnswer:
      case Kind::kExit: {
        if (launcher.started.empty() || (held && pick(4) != 0)) {
          s.id = held.value_or(0);
        } else {
          s.id = launcher.started[static_cast<std::size_t>(pick(static_cast<int>(launcher.started.size())))];
        }
        s.progress = {static_cast<FlashPhase>(pick(3)), pick(101)};
        s.answered = pick(3) == 0;
        s.fail_start = pick(10) == 0;
        const char* reasons[] = {"", "avrdude: stk500_recv(): programmer is not responding",
                                 "avrdude: verification error, first mismatch at byte 0x0000"};
        s.exit = {std::nullopt, static_cast<std::uint32_t>(pick(2)), reasons[pick(3)], "words", pick(2) == 0};
        break;
      }
      case Kind::kTime: {
        const int steps[] = {10, 50, 100, 1000, 2000, 5000, 16000};
        s.value = steps[pick(7)];
        break;
      }
      case Kind::kConsoleMode:
        s.value = pick(2);
        break;
      default:
        break;
    }
    return s;
  }

  testing::FakeClock clock;
  OrderSink sink{clock};
  World world;
  ModelBoard board{world};
  ModelLauncher launcher{world, board};
  AsciiPaths paths;
  testing::FakeSettingsStore store;
  ModelReader reader{world};
  FlashRunner runner{testing::FlashRunnerParts(clock, sink, launcher, paths, store)
                         .Line([this] { return board.Line(); })
                         .HexPath([this] { return kPaths[static_cast<std::size_t>(world.path)]; })
                         .Board(&board)
                         .Reader(&reader)
                         .MissingPort([this] { return world.port_listed ? std::string() : std::string("COM3"); })
                         .Port([] { return std::string("COM3"); })
                         .Build(),
                     kRussian};
};

bool Runs(const Held& held) {
  return std::holds_alternative<held::FirstAttempt>(held) || std::holds_alternative<held::AtTwinSpeed>(held) ||
         std::holds_alternative<held::Writing>(held);
}

// Two events that may arrive in either order, played both ways from the same start: the
// status that stays once time has passed is the same. Two differences are the rules of other
// parts, not the order's: where the exit taught the tool the board's twin, the file is weighed
// against the room of the board before or after it, as it came; and the auto-flash side shows every rewrite, so a
// failure that came before the rewrite is covered by "Прошивка изменилась!", one that came
// after it stays.
std::string SameEitherWay(std::uint32_t seed, const std::vector<Step>& played, const Step& a, const Step& b) {
  Model one(seed), other(seed);
  for (const Step& s : played) {
    one.Apply(s);
    other.Apply(s);
  }
  const std::size_t chosen = one.board.chosen.size();
  one.Apply(a);
  one.Apply(b);
  other.Apply(b);
  other.Apply(a);
  if (one.board.chosen.size() != chosen || other.board.chosen.size() != chosen) return {};
  for (int i = 0; i < 4; ++i) {
    one.clock.Advance(10000);
    other.clock.Advance(10000);
  }
  const std::string first = LastStatus(one.sink.items), second = LastStatus(other.sink.items);
  if (first == second) return {};
  const auto failure_and_rewrite = [&](const std::string& x, const std::string& y) {
    return b.kind == Kind::kRewrite && x.starts_with("failure") && y == "status Changed";
  };
  if (failure_and_rewrite(first, second) || failure_and_rewrite(second, first)) return {};
  return Describe(a) + " then " + Describe(b) + " ends on {" + first + "}, the other order on {" + second + "}";
}

// One sequence: returns the first rule broken, with the events that led to it; empty when
// every rule held.
std::string RunSequence(std::uint32_t seed, int events) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
  Model model(seed);
  auto& [clock, sink, world, board, launcher, paths, store, reader, runner] = model;
  std::vector<Step> played;
  std::vector<std::uint32_t> progressed;  // hidden runs that reported a write or verify
  std::uint64_t last_progress = 0;        // when the held run last did
  std::ostringstream log;
  std::size_t checked = 0;  // sink items already checked
  const auto fault = [&](const std::string& what) { return "seed " + std::to_string(seed) + ": " + what + log.str(); };

  for (int e = 0; e < events; ++e) {
    sink.event = static_cast<std::size_t>(e);
    const Held held_before = runner.held();
    const NextBuild next_before = runner.next_build();
    const std::optional<std::uint32_t> held = runner.held_run();
    const std::size_t shown_before = sink.items.size();
    const std::size_t chosen_before = board.chosen.size();
    const int calls_before = launcher.calls, stops_before = launcher.stops, consoles_before = launcher.console_runs;
    const std::vector<std::uint32_t> timers_before = clock.RunningIntervals();
    const std::string line_before = launcher.line;

    // An exit of the running avrdude, with the next build's bytes or a rewrite, either way.
    if (Runs(held_before) && pick(3) == 0) {
      Step exit = model.Generate(random);
      exit.kind = Kind::kExit;
      exit.id = *held;
      Step other;
      if (!reader.pending.empty() && pick(2) == 0) {
        other.kind = Kind::kBytes;
        other.id = reader.pending.back();
      } else {
        other.kind = Kind::kRewrite;
        other.value = pick(kFileKinds);
      }
      if (const std::string differs = SameEitherWay(seed, played, exit, other); !differs.empty())
        return fault("two events that may come in either order end differently: " + differs);
    }

    const Step step = model.Generate(random);
    log << "\n  " << e << " @" << clock.now() << " [" << StateOf(runner) << "] " << Describe(step);
    if (step.kind == Kind::kProgress && held == step.id && step.progress.phase != FlashPhase::kNone && Runs(held_before)) {
      progressed.push_back(step.id);
      last_progress = clock.now();
    }
    model.Apply(step);
    played.push_back(step);
    log << " -> [" << StateOf(runner) << "]";
    for (std::size_t i = shown_before; i < sink.items.size(); ++i) log << " {" << sink.items[i].what.substr(0, 48) << "}";

    // At most one avrdude lives, it is the one the runner holds, and it was started as the
    // rules allow.
    if (!launcher.faults.empty()) return fault(launcher.faults.front());
    if (runner.held_run() != launcher.alive) return fault("the runner holds another avrdude than the one alive");

    // Each region's state goes only with states of the other that can stand beside it.
    const Held& held_now = runner.held();
    const NextBuild& next_now = runner.next_build();
    if (std::holds_alternative<next::Refused>(next_now) && !Runs(held_now))
      return fault("a refusal waits with no avrdude writing");
    if (std::holds_alternative<next::StartPending>(next_now) && !std::holds_alternative<held::None>(held_now))
      return fault("a start is pending while an avrdude is held or \"Готово.\" waits");
    if (std::holds_alternative<held::Stalled>(held_now) && !std::holds_alternative<next::None>(next_now))
      return fault("a stalled avrdude is waited for while the next build is on its way");
    if (const auto* reading = std::get_if<next::Reading>(&next_now)) {
      if ((reading->before == next::Before::kRunning) != Runs(held_now))
        return fault("a read does not know whether an avrdude runs");
      if (reading->then != next::Then::kBegin && !std::holds_alternative<held::None>(held_now))
        return fault("a start's second read while an avrdude is held");
    }

    // A report of a run that is no longer held changes nothing.
    const bool report = step.kind == Kind::kProgress || step.kind == Kind::kNoAnswer || step.kind == Kind::kExit;
    if (report && held != step.id &&
        (sink.items.size() != shown_before || board.chosen.size() != chosen_before || launcher.calls != calls_before ||
         held_now.index() != held_before.index() || next_now.index() != next_before.index() ||
         clock.RunningIntervals() != timers_before))
      return fault("a report of a run no longer held changed something");

    // Every timer running belongs to a state that holds, and the stall counts from the last
    // progress.
    std::vector<std::uint32_t> owned;
    if (std::holds_alternative<next::StartPending>(next_now)) owned.push_back(FlashTimings::kStartDelayMs);
    if (std::holds_alternative<held::Done>(held_now)) owned.push_back(FlashTimings::kDoneDelayMs);
    if (std::holds_alternative<held::Writing>(held_now)) owned.push_back(FlashTimings::kStallMs);
    std::vector<std::uint32_t> timers = clock.RunningIntervals();
    std::sort(owned.begin(), owned.end());
    std::sort(timers.begin(), timers.end());
    if (timers != owned) return fault("a timer runs that no state owns, or a state's timer does not run");
    if (std::holds_alternative<held::Writing>(held_now)) {
      if (std::count(progressed.begin(), progressed.end(), *runner.held_run()) == 0)
        return fault("writing without progress");
      if (clock.RunningDue() != std::vector<std::uint64_t>{last_progress + FlashTimings::kStallMs})
        return fault("the stall is not counted from the last progress");
    }

    // A write in progress is ended only by a new run, its own stall or its twin's switch.
    if (Runs(held_before) && launcher.stops > stops_before && step.kind != Kind::kTime &&
        step.kind != Kind::kNoAnswer) {
      const bool began = std::any_of(sink.items.begin() + static_cast<std::ptrdiff_t>(shown_before), sink.items.end(),
                                     [](const Item& i) { return i.what == "status Flashing"; });
      if (!began) return fault("an avrdude was ended by something other than a new run");
    }

    // A refusal that waited for the write shows when the write ends, with what became of it.
    if (std::holds_alternative<next::Refused>(next_before) && Runs(held_before) && !Runs(held_now) &&
        (step.kind == Kind::kExit || step.kind == Kind::kTime || step.kind == Kind::kNoAnswer)) {
      if (std::none_of(sink.items.begin() + static_cast<std::ptrdiff_t>(shown_before), sink.items.end(),
                       [](const Item& i) {
                         return i.what.starts_with("failure") && i.what.find("Предыдущая сборка") != std::string::npos;
                       }))
        return fault("the refusal did not show when the write ended");
    }

    // The board changes only to the twin that answered in the current run.
    for (std::size_t i = chosen_before; i < board.chosen.size(); ++i) {
      const std::string at_its_speed = " -b" + std::string(BoardAt(board.chosen[i])->baud) + " ";
      const bool at_speed =
          launcher.line.find(at_its_speed) != std::string::npos || line_before.find(at_its_speed) != std::string::npos;
      const bool answered =
          (step.kind == Kind::kExit && held == step.id && (step.exit.exit_code == 0 || step.exit.answered)) ||
          launcher.console_runs > consoles_before ||
          (step.kind == Kind::kTime && held && std::count(progressed.begin(), progressed.end(), *held) > 0);
      if (!at_speed || !answered) return fault("the board changed to one that did not answer");
    }

    // Each status the runner shows follows from the one before it.
    for (; checked < sink.items.size(); ++checked) {
      const Item& item = sink.items[checked];
      if (!IsStatusItem(item)) continue;
      const Item* previous = nullptr;
      for (std::size_t k = checked; k-- > 0;)
        if (IsStatusItem(sink.items[k])) {
          previous = &sink.items[k];
          break;
        }
      if (item.what == "status Done") {
        // "Готово." only for the current run's exit 0.
        const bool own_exit = step.kind == Kind::kExit && held == step.id && step.exit.exit_code == 0;
        const bool console = launcher.console_runs > consoles_before && launcher.console_exit.exit_code == 0 &&
                             !launcher.console_exit.start_error;
        if (!own_exit && !console) return fault("\"Готово.\" without the current run's exit 0");
        if (previous != nullptr && previous->what != "status Flashing") return fault("\"Готово.\" after " + previous->what);
      }
      if (item.what == "status NoChanges") {
        // "Нет изменений." 2 s after "Готово." with the file that avrdude read not rewritten
        // since, or for another file.
        const auto& [path, version] = launcher.last_file;
        const bool after_done = previous != nullptr && previous->what == "status Done" && item.at == previous->at + 2000 &&
                                world.version[static_cast<std::size_t>(path)] == version;
        if (!after_done && step.kind != Kind::kOtherPath) return fault("\"Нет изменений.\" out of its turn");
      }
      if (previous != nullptr && previous->what.starts_with("failure") && item.what == "status Done")
        return fault("a failure covered by \"Готово.\"");
    }
  }

  // Quiet at last: the reads answered, the held avrdude's end reported, time passing. Nothing
  // is left waiting, and "Прошиваю ..." is not what stays.
  for (int round = 0; round < 6; ++round) {
    sink.event = static_cast<std::size_t>(events + round);
    if (!reader.pending.empty()) model.Apply(StepOf(Kind::kBytes, reader.pending.back()));
    clock.Advance(200);
    if (const std::optional<std::uint32_t> held = runner.held_run()) model.Apply(StepOf(Kind::kExit, *held));
    clock.Advance(30000);
  }
  if (!launcher.faults.empty()) return fault(launcher.faults.front());
  if (!std::holds_alternative<held::None>(runner.held()) || !std::holds_alternative<next::None>(runner.next_build()) ||
      !clock.RunningIntervals().empty())
    return fault("not at rest once quiet: [" + StateOf(runner) + "]");
  for (std::size_t k = sink.items.size(); k-- > 0;) {
    if (!IsStatusItem(sink.items[k])) continue;
    if (sink.items[k].what == "status Flashing") return fault("\"Прошиваю ...\" stays");
    break;
  }
  return {};
}

// Seeds that once found a fault, run first: 1680, "Готово." after a rewrite left for a read on
// its way instead of "Прошивка изменилась!"; 7331, a second "Нет изменений." after another
// path; 223994, a twin's retry dropped for a newer read, whose unfinished file left
// "Прошиваю ..." standing.
constexpr std::array<std::uint32_t, 3> kFoundFaults{1680, 7331, 223994};

// TAMRIK_ORDERS_SEEDS=n runs n sequences instead (a longer search by hand).
std::uint32_t SeedCount() {
  const char* n = std::getenv("TAMRIK_ORDERS_SEEDS");
  return n != nullptr && std::atoi(n) > 0 ? static_cast<std::uint32_t>(std::atoi(n)) : 4000;
}

TEST(FlashRunOrders, EveryRuleHoldsAfterEveryEventOfRandomOrders) {
  for (const std::uint32_t seed : kFoundFaults) ASSERT_EQ(RunSequence(seed, 40), "");
  const std::uint32_t seeds = SeedCount();
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    const std::string broken = RunSequence(seed, 40);
    ASSERT_EQ(broken, "") << "reproduce with RunSequence(" << seed << ", 40)";
  }
}

}  // namespace
}  // namespace tamrik
