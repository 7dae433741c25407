// The flash run met by random orders of its events: clicks and auto-flash starts, the HEX
// file's bytes (of any verdict, for the current read or a superseded one), rewrites, another
// path, avrdude's progress, its "no answer" and its exit (of the run held or of one ended
// long ago), the console mode, the port coming and going, and time passing. After every event
// the rules that must always hold are checked; a sequence that breaks one is printed with its
// seed, and a seed that once found a fault stays in kFoundFaults.
#include "flash/flash_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_settings_store.h"
#include "doubles/flash_run_fakes.h"

namespace tamrik {
namespace {

using testing::AsciiPaths;
using testing::HexOfSize;

const Texts kRussian(Language::kRussian);

// What the runner showed, in order, each with the event it came from.
struct Item {
  std::size_t event;
  std::uint64_t at;
  std::string what;
};

class OrderSink : public FlashStatusSink {
 public:
  explicit OrderSink(const testing::FakeClock& clock) : clock_(clock) {}
  void ShowStatus(int index) override { Add("status " + std::to_string(index)); }
  void ShowFailure(std::string_view reason) override { Add("failure: " + std::string(reason)); }
  void ShowProgress(const FlashProgress&) override { Add("progress"); }
  void SetNote(StatusNote, std::string_view text) override { Add("note: " + std::string(text)); }
  void ShowDetail(std::string_view text) override { Add("detail: " + std::string(text)); }
  std::vector<Item> items;
  std::size_t event = 0;

 private:
  void Add(std::string what) { items.push_back({event, clock_.now(), std::move(what)}); }
  const testing::FakeClock& clock_;
};

// avrdude as the runs see it: which one is alive, and every call, so a rule can ask what an
// event did. Two alive at once is a fault by itself.
class ModelLauncher : public AvrdudeLauncher {
 public:
  std::optional<std::string> StartHidden(std::uint32_t run_id, const std::string& parameters) override {
    ++calls;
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
  std::vector<std::string> faults;
  int calls = 0, stops = 0, console_runs = 0;
  bool fail_start = false;
  bool answered = false;
  AvrdudeExit console_exit;
};

// The board list: choosing a board makes it the board.
class ModelBoard : public testing::FakeBoard {
 public:
  void Choose(int i) override {
    FakeBoard::Choose(i);
    index = i;
  }
};

// Reads wait until the sequence answers them.
class ModelReader : public HexFileReader {
 public:
  void Read(std::uint32_t id, const std::string&) override { pending.push_back(id); }
  std::vector<std::uint32_t> pending;
};

enum class Event {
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
};

struct Rig {
  testing::FakeClock clock;
  OrderSink sink{clock};
  ModelLauncher launcher;
  AsciiPaths paths;
  testing::FakeSettingsStore store;
  ModelBoard board;
  ModelReader reader;
  std::string missing_port;
  FlashRunner runner{FlashRunner::Parts{clock, sink, launcher, paths, store,
                                        [] { return std::string("-P\\\\.\\COM3 -Uflash:w:\"C:\\fw\\blink.hex\":i"); },
                                        [] { return std::string("C:\\fw\\blink.hex"); }, [](bool) {}, [](bool) {},
                                        &board, &reader, [this] { return missing_port; }},
                     kRussian};
};

bool HoldsHidden(FlashRunState s) {
  return s == FlashRunState::kHidden || s == FlashRunState::kHiddenReading || s == FlashRunState::kHiddenRefused ||
         s == FlashRunState::kStalled;
}

bool Writes(FlashRunState s) {
  return s == FlashRunState::kHidden || s == FlashRunState::kHiddenReading || s == FlashRunState::kHiddenRefused;
}

// The items that tell the status (not its notes, details or progress).
bool IsStatusItem(const Item& item) { return item.what.starts_with("status") || item.what.starts_with("failure"); }

// One sequence: returns the first rule broken, with the events that led to it; empty when
// every rule held.
std::string RunSequence(std::uint32_t seed, int events) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
  Rig rig;
  auto& [clock, sink, launcher, paths, store, board, reader, missing_port, runner] = rig;
  const int boards[] = {0, 1, 2, 4};  // Uno, Nano (twin 4), Pro Mini, Nano 115200 (twin 1)
  board.index = boards[pick(4)];
  runner.ApplyConsoleMode(TData(pick(4) == 0 ? 1 : 0));
  const std::string files[] = {":0400000001020304F2\r\n:00000001FF\r\n",  // fits every board
                               HexOfSize(31008),                          // only the 115200 boards' room
                               HexOfSize(32512),                          // no board's room
                               ":0400000001020304F2\r\n",                 // still being written
                               "hello\r\n"};                              // not Intel HEX
  std::vector<std::uint32_t> progressed;  // hidden runs that reported a write or verify
  std::uint64_t last_progress = 0;        // when the held run last did
  std::uint64_t last_rewrite = 0;
  bool rewritten_ever = false;
  std::ostringstream log;
  std::size_t checked = 0;  // sink items already checked

  for (int e = 0; e < events; ++e) {
    sink.event = static_cast<std::size_t>(e);
    const FlashRunState before = runner.state();
    const std::optional<std::uint32_t> held = runner.held_run();
    const std::size_t shown_before = sink.items.size();
    const std::size_t chosen_before = board.chosen.size();
    const int calls_before = launcher.calls, stops_before = launcher.stops, consoles_before = launcher.console_runs;
    const std::vector<std::uint32_t> timers_before = clock.RunningIntervals();
    const std::string line_before = launcher.line;

    Event event = static_cast<Event>(pick(11));
    std::uint32_t run = 0;  // the run a report names
    AvrdudeExit exit;
    log << "\n  " << e << " @" << clock.now() << " [" << static_cast<int>(before) << "] ";
    switch (event) {
      case Event::kClick:
      case Event::kAuto:
        launcher.fail_start = pick(20) == 0;
        launcher.console_exit = {std::nullopt, static_cast<std::uint32_t>(pick(3) == 0 ? 1 : 0), "", {}};
        log << (event == Event::kClick ? "click" : "auto");
        runner.StartFlashRun(event == Event::kClick ? FlashTrigger::kClick : FlashTrigger::kAuto);
        break;
      case Event::kBytes: {
        if (reader.pending.empty()) {
          log << "no read";
          break;
        }
        const std::uint32_t id = pick(3) == 0 ? reader.pending[static_cast<std::size_t>(pick(static_cast<int>(reader.pending.size())))]
                                              : reader.pending.back();
        const int file = pick(6);
        log << "bytes of read " << id << ": file " << file;
        runner.OnHexRead(id, file == 5 ? std::nullopt : std::optional<std::string>(files[file]));
        break;
      }
      case Event::kRewrite:
        log << "rewrite";
        last_rewrite = clock.now();
        rewritten_ever = true;
        runner.OnHexRewritten();
        break;
      case Event::kOtherPath:
        log << "other path";
        runner.OnHexPathChanged();
        break;
      case Event::kProgress:
      case Event::kNoAnswer:
      case Event::kExit:
        if (launcher.started.empty() || (held && pick(4) != 0)) {
          run = held.value_or(0);
        } else {
          run = launcher.started[static_cast<std::size_t>(pick(static_cast<int>(launcher.started.size())))];
        }
        if (event == Event::kProgress) {
          const FlashProgress progress{static_cast<FlashPhase>(pick(3)), pick(101)};
          log << "progress of run " << run << ": phase " << static_cast<int>(progress.phase);
          if (held == run && progress.phase != FlashPhase::kNone && Writes(before)) {
            progressed.push_back(run);
            last_progress = clock.now();
          }
          runner.OnHiddenProgress(run, progress);
        } else if (event == Event::kNoAnswer) {
          launcher.answered = pick(3) == 0;
          launcher.fail_start = pick(10) == 0;
          log << "no answer in run " << run << (launcher.answered ? ", answered since" : "");
          runner.OnHiddenNoAnswer(run, "not responding");
        } else {
          const char* reasons[] = {"", "avrdude: stk500_recv(): programmer is not responding",
                                   "avrdude: verification error, first mismatch at byte 0x0000"};
          exit = {std::nullopt, static_cast<std::uint32_t>(pick(2)), reasons[pick(3)], "words", pick(2) == 0};
          log << "exit of run " << run << ": code " << exit.exit_code << (exit.answered ? ", answered" : "");
          launcher.Reported(run);
          runner.OnHiddenExit(run, exit);
        }
        break;
      case Event::kTime: {
        const std::uint64_t steps[] = {10, 50, 100, 1000, 2000, 5000, 16000};
        const std::uint64_t step = steps[pick(7)];
        log << "+" << step << " ms";
        clock.Advance(step);
        break;
      }
      case Event::kConsoleMode: {
        const int mode = pick(2);
        log << "console mode " << mode;
        runner.ApplyConsoleMode(TData(mode));
        break;
      }
      case Event::kPort:
        missing_port = missing_port.empty() ? "COM9" : "";
        log << (missing_port.empty() ? "port back" : "port gone");
        break;
    }
    const FlashRunState after = runner.state();
    log << " -> [" << static_cast<int>(after) << "]";
    for (std::size_t i = shown_before; i < sink.items.size(); ++i) log << " {" << sink.items[i].what.substr(0, 40) << "}";
    const auto fault = [&](const std::string& what) { return "seed " + std::to_string(seed) + ": " + what + log.str(); };

    // At most one avrdude lives, and it is the one the runner holds.
    if (!launcher.faults.empty()) return fault(launcher.faults.front());
    if (runner.held_run() != launcher.alive) return fault("the runner holds another avrdude than the one alive");
    if (HoldsHidden(after) != runner.held_run().has_value()) return fault("a hidden state without its avrdude");

    // A report of a run that is no longer held changes nothing.
    const bool report = event == Event::kProgress || event == Event::kNoAnswer || event == Event::kExit;
    if (report && held != run &&
        (sink.items.size() != shown_before || board.chosen.size() != chosen_before || launcher.calls != calls_before ||
         after != before || clock.RunningIntervals() != timers_before))
      return fault("a report of a run no longer held changed something");

    // Every timer running belongs to the state.
    const std::vector<std::uint32_t> timers = clock.RunningIntervals();
    std::vector<std::uint32_t> owned;
    if (after == FlashRunState::kStartPending) owned = {FlashTimings::kStartDelayMs};
    if (after == FlashRunState::kDone) owned = {FlashTimings::kDoneDelayMs};
    if (Writes(after) && std::count(progressed.begin(), progressed.end(), *runner.held_run()) > 0)
      owned = {FlashTimings::kStallMs};
    if (timers != owned) return fault("a timer runs that the state does not own");
    // The stall timer counts from the last progress.
    if (owned == std::vector<std::uint32_t>{FlashTimings::kStallMs} &&
        clock.RunningDue() != std::vector<std::uint64_t>{last_progress + FlashTimings::kStallMs})
      return fault("the stall is not counted from the last progress");

    // A write in progress is ended only by a new run, its own stall or its twin's switch.
    if (Writes(before) && launcher.stops > stops_before && event != Event::kTime && event != Event::kNoAnswer) {
      const bool began = std::any_of(sink.items.begin() + static_cast<std::ptrdiff_t>(shown_before), sink.items.end(),
                                     [](const Item& i) { return i.what == "status 2"; });
      if (!began) return fault("an avrdude was ended by something other than a new run");
    }

    // A refusal that waited for the write shows when the write ends, with what became of it.
    if (before == FlashRunState::kHiddenRefused && after == FlashRunState::kIdle) {
      if (std::none_of(sink.items.begin() + static_cast<std::ptrdiff_t>(shown_before), sink.items.end(),
                       [](const Item& i) {
                         return i.what.starts_with("failure") && i.what.find("Предыдущая сборка") != std::string::npos;
                       }))
        return fault("the refusal did not show when the write ended");
    }

    // The board changes only to the twin that answered in the current run.
    for (std::size_t i = chosen_before; i < board.chosen.size(); ++i) {
      const int chosen = board.chosen[i];
      const std::string baud_line = "-b" + std::string(BoardAt(chosen)->baud);
      const bool at_its_speed = launcher.line == baud_line || line_before == baud_line;
      const bool answered =
          (event == Event::kExit && held == run && (exit.exit_code == 0 || exit.answered)) ||
          (event == Event::kTime &&
           (launcher.console_runs > consoles_before ||
            (held && std::count(progressed.begin(), progressed.end(), *held) > 0)));
      if (!at_its_speed || !answered) return fault("the board changed to one that did not answer");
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
      if (item.what == "status 3") {
        // "Готово." only for the current run's exit 0.
        const bool own_exit = event == Event::kExit && held == run && exit.exit_code == 0;
        const bool console = event == Event::kTime && launcher.console_runs > consoles_before &&
                             launcher.console_exit.exit_code == 0 && !launcher.console_exit.start_error;
        if (!own_exit && !console) return fault("\"Готово.\" without the current run's exit 0");
        if (previous != nullptr && previous->what != "status 2") return fault("\"Готово.\" after " + previous->what);
      }
      if (item.what == "status 0") {
        // "Нет изменений." 2 s after "Готово." with no rewrite since, or for another file.
        const bool after_done = previous != nullptr && previous->what == "status 3" && item.at == previous->at + 2000 &&
                                !(rewritten_ever && last_rewrite >= previous->at);
        if (!after_done && event != Event::kOtherPath) return fault("\"Нет изменений.\" out of its turn");
      }
      if (previous != nullptr && previous->what.starts_with("failure") && item.what == "status 3")
        return fault("a failure covered by \"Готово.\"");
    }
  }

  // Quiet at last: the reads answered, the held avrdude's end reported, time passing. Nothing
  // is left waiting, and "Прошиваю ..." is not what stays.
  for (int round = 0; round < 6; ++round) {
    sink.event = static_cast<std::size_t>(events + round);
    if (!reader.pending.empty()) runner.OnHexRead(reader.pending.back(), files[0]);
    clock.Advance(200);
    if (const std::optional<std::uint32_t> held = runner.held_run()) {
      launcher.Reported(*held);
      runner.OnHiddenExit(*held, {});
    }
    clock.Advance(30000);
  }
  if (runner.state() != FlashRunState::kIdle || !clock.RunningIntervals().empty())
    return "seed " + std::to_string(seed) + ": not at rest once quiet" + log.str();
  for (std::size_t k = sink.items.size(); k-- > 0;) {
    if (!IsStatusItem(sink.items[k])) continue;
    if (sink.items[k].what == "status 2") return "seed " + std::to_string(seed) + ": \"Прошиваю ...\" stays" + log.str();
    break;
  }
  return {};
}

// Seeds that once found a fault, run first: none yet.
constexpr std::array<std::uint32_t, 0> kFoundFaults{};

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
