#include "flash/flash_run.h"
#include "flash/failure_advice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_settings_store.h"
#include "doubles/flash_run_fakes.h"
#include "doubles/flash_runner_parts.h"

namespace tamrik {
namespace {

using testing::AsciiPaths;
using testing::FakeBoard;
using testing::FakeHexReader;
using testing::FakeLauncher;
using testing::HexOfSize;
using testing::RecordingSink;
using testing::Shown;


// The failure status of a hidden run ends with where to read avrdude's whole output.
const Texts kRussian(Language::kRussian);
std::string WholeOutputLine() { return "\n" + std::string(kRussian[TextId::kWholeOutput]); }
// What the whole output says of each avrdude start before its line.
std::string StartWords(const std::string& file, const std::string& baud) {
  return "HEX-файл: " + file + "\r\nПорт: COM3\r\nСкорость: " + baud + " бод\r\n";
}

class FlashRunTest : public ::testing::Test {
 protected:
  FlashRunner::Parts Parts() {
    return testing::FlashRunnerParts(clock_, sink_, launcher_, paths_, store_)
        .Line([this] { return line_; })
        .HexPath([this] { return hex_; })
        .ConsoleButtons([this](bool v) { buttons_.push_back(std::string("show ") + (v ? "1" : "0")); },
                        [this](bool v) { buttons_.push_back(std::string("hide ") + (v ? "1" : "0")); })
        .Board(&board_)
        .Reader(&reader_)
        .MissingPort([this] { return missing_port_; })
        .Port([] { return std::string("COM3"); })
        .Build();
  }
  // A "Nano" (57600) run whose first attempt nothing answered: it goes on at 115200.
  void GoOnAtTheTwinsSpeed() {
    board_.index = 1;
    runner_.ApplyConsoleMode(TData(0));
    runner_.StartFlashRun();
    clock_.Advance(100);
    runner_.OnHiddenNoAnswer(1, "not responding");
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& s : sink_.shown) out.push_back(std::to_string(s.at) + " " + s.what);
    return out;
  }

  testing::FakeClock clock_;
  RecordingSink sink_{clock_};
  FakeLauncher launcher_{clock_};
  AsciiPaths paths_;
  testing::FakeSettingsStore store_;
  std::string line_ = "-P\\\\.\\COM3 -Uflash:w:\"C:\\fw\\blink.hex\":i";
  std::string hex_ = "C:\\fw\\blink.hex";
  std::vector<std::string> buttons_;
  FakeBoard board_;
  FakeHexReader reader_;
  std::string missing_port_;
  FlashRunner runner_{Parts(), kRussian};
  FlashRunTest() { reader_.runner = &runner_; }

  // A runner of its own on a clock of its own, for one case of a table; it is given the board
  // and the HEX reader only where the case asks for them.
  struct Rig {
    Rig(FlashRunTest& test, bool with_board, bool with_reader)
        : runner{testing::FlashRunnerParts(clock, sink, launcher, test.paths_, test.store_)
                     .Line([&test] { return test.line_; })
                     .HexPath([&test] { return test.hex_; })
                     .Board(with_board ? &board : nullptr)
                     .Reader(with_reader ? &reader : nullptr)
                     .MissingPort([&test] { return test.missing_port_; })
                     .Port([] { return std::string("COM3"); })
                     .Build(),
                 kRussian} {
      reader.runner = &runner;
    }
    testing::FakeClock clock;
    RecordingSink sink{clock};
    FakeLauncher launcher{clock};
    FakeBoard board;
    FakeHexReader reader;
    FlashRunner runner;
  };
};

TEST_F(FlashRunTest, ConsoleModeAppliesTheXorRuleInItsOrder) {
  const struct {
    std::int32_t v;
    std::int32_t hidden_state;
    std::vector<std::string> buttons;
  } cases[] = {
      {0, 1, {"show 0", "hide 1"}},  // missing key: hidden runs, "Прятать консоль" shown
      {1, 0, {"show 1", "hide 0"}},
      {2, 3, {"show 1", "hide 1"}},  // hand-edited: both shown, runs do nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    buttons_.clear();
    runner_.ApplyConsoleMode(TData(c.v));
    EXPECT_EQ(runner_.hidden_state(), c.hidden_state);
    EXPECT_EQ(buttons_, c.buttons);
  }
  runner_.StartFlashRun();
  clock_.Advance(5000);
  EXPECT_TRUE(sink_.shown.empty()) << "neither 0 nor 1: a run request does nothing";
  EXPECT_TRUE(launcher_.log.empty());
}

TEST_F(FlashRunTest, AConsoleButtonWritesTheSettingBeforeItApplies) {
  store_.on_write = [this] { EXPECT_TRUE(buttons_.empty()) << "written first"; };
  runner_.PickConsoleMode(ConsoleMode::kShown);
  EXPECT_EQ(store_.writes(), (std::vector<testing::FakeSettingsStore::Write>{{"Init", "Consol", "1"}}));
  EXPECT_EQ(runner_.hidden_state(), 0);
}

TEST_F(FlashRunTest, AHiddenRunGoesFromFlashingToDoneToNoChangesByAvrdudesExit) {
  runner_.ApplyConsoleMode(TData(0));
  runner_.StartFlashRun();
  clock_.Advance(99);
  EXPECT_TRUE(launcher_.log.empty()) << "avrdude starts 100 ms after the status";
  clock_.Advance(1);
  ASSERT_EQ(launcher_.log.size(), 1u);
  EXPECT_EQ(launcher_.log[0].what, "hidden 1: " + line_) << "the line composed last, unchanged";
  ASSERT_EQ(runner_.held_run(), 1u);

  runner_.OnHiddenProgress(1, {FlashPhase::kWriting, 40});
  clock_.Advance(3000);
  runner_.OnHiddenExit(1, AvrdudeExit{std::nullopt, 0, "", {}});
  clock_.Advance(2000);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 status Flashing", "100 progress 1 40", "3100 status Done", "5100 status NoChanges"}));
  EXPECT_FALSE(runner_.held_run());
}

TEST_F(FlashRunTest, FailuresShowTheFailureStatusWithTheirReasonAndStay) {
  const struct {
    const char* name;
    std::optional<std::string> start_error;
    AvrdudeExit exit;
    std::string shown;
  } cases[] = {
      {"exit 1 with a reason line", std::nullopt, {std::nullopt, 1, "avrdude: ser_open(): can't open device", {}},
       "failure: " + std::string(kRussian[kFailureAdvice[0].advice]) + "\navrdude: ser_open(): can't open device" + WholeOutputLine()},
      {"exit 1 with a reason the advice does not know", std::nullopt, {std::nullopt, 1, "avrdude: something new", {}},
       "failure: avrdude: something new" + WholeOutputLine()},
      {"exit 1 without one", std::nullopt, {std::nullopt, 1, "", {}}, "failure: avrdude завершился с кодом 1" + WholeOutputLine()},
      {"cannot start", std::string("avrdude.exe не найден"), {}, "failure: avrdude.exe не найден"},
  };
  runner_.ApplyConsoleMode(TData(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.shown.clear();
    launcher_.hidden_error = c.start_error;
    runner_.StartFlashRun();
    clock_.Advance(100);
    if (!c.start_error) runner_.OnHiddenExit(*runner_.held_run(), c.exit);
    clock_.Advance(10000);
    ASSERT_EQ(sink_.shown.size(), 2u) << "flashing, then the failure, which stays";
    EXPECT_EQ(sink_.shown[1].what, c.shown);
    EXPECT_FALSE(runner_.held_run());
  }
}

TEST_F(FlashRunTest, ConsoleRunsEndWithAvrdudesExitCode) {
  runner_.ApplyConsoleMode(TData(1));
  launcher_.console_exit = {std::nullopt, 0, "", {}};
  runner_.StartFlashRun();
  clock_.Advance(2100);
  launcher_.console_exit = {std::nullopt, 2, "", {}};
  runner_.StartFlashRun();
  clock_.Advance(10000);
  launcher_.console_exit = {std::string("avrdude.exe не найден"), 0, "", {}};
  runner_.StartFlashRun();
  clock_.Advance(100);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 status Flashing", "100 status Done", "2100 status NoChanges", "2100 status Flashing",
                                               "2200 failure: avrdude завершился с кодом 2", "12100 status Flashing",
                                               "12200 failure: avrdude.exe не найден"}));
  EXPECT_EQ(launcher_.log[0].what, "console: " + line_);
}

TEST_F(FlashRunTest, ANewRunStopsThePendingDoneTimerAndEndsTheHeldRun) {
  runner_.ApplyConsoleMode(TData(0));
  runner_.StartFlashRun();
  clock_.Advance(100);
  runner_.OnHiddenExit(1, {});  // "Готово." at 100
  clock_.Advance(1500);
  runner_.StartFlashRun();  // at 1600, before the done timer's 2100
  clock_.Advance(100);
  ASSERT_EQ(runner_.held_run(), 2u);
  runner_.StartFlashRun();  // a third while the second runs
  clock_.Advance(100);
  EXPECT_EQ(runner_.held_run(), 3u);
  runner_.OnHiddenProgress(2, {FlashPhase::kWriting, 50});
  runner_.OnHiddenExit(2, {std::nullopt, 1, "late", {}});  // the ended run's reports are dropped
  clock_.Advance(5000);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 status Flashing", "100 status Done", "1600 status Flashing", "1700 status Flashing"}))
      << "no \"Нет изменений.\" while a run goes on";
  std::vector<std::string> launches;
  for (const auto& l : launcher_.log) launches.push_back(std::to_string(l.at) + " " + l.what.substr(0, 11));
  // Each run ends the one held when it begins, before its own avrdude starts.
  EXPECT_EQ(launches, (std::vector<std::string>{"100 hidden 1: -", "1700 hidden 2: -", "1700 stop hidden",
                                                "1800 hidden 3: -"}));
}

// The run held so far ends and is forgotten when the next one begins: its end, progress or
// "no answer" arriving in the 100 ms before the next avrdude starts changes nothing (neither
// "Готово." nor its done timer nor the board), and the next run's own course is shown.
TEST_F(FlashRunTest, TheRunBeforeIsForgottenWhenTheNextBegins) {
  const struct {
    const char* name;
    std::function<void(FlashRunner&)> report;
  } cases[] = {
      {"its exit 0", [](FlashRunner& r) { r.OnHiddenExit(1, {std::nullopt, 0, "", "done"}); }},
      {"its failure, the board answered at the twin's speed",
       [](FlashRunner& r) { r.OnHiddenExit(1, {std::nullopt, 1, "avrdude: verification error", {}, true}); }},
      {"its progress", [](FlashRunner& r) { r.OnHiddenProgress(1, {FlashPhase::kWriting, 90}); }},
      {"its first attempt unanswered", [](FlashRunner& r) { r.OnHiddenNoAnswer(1, "not responding"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(*this, true, false);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    board.index = 1;  // "Nano": its twin may be tried
    runner.ApplyConsoleMode(TData(0));
    runner.StartFlashRun();
    clock.Advance(100);
    clock.Advance(5000);
    runner.StartFlashRun();  // at 5100; its avrdude starts at 5200
    EXPECT_EQ(launcher.log.back().what, "stop hidden") << "the run before ends at once";
    clock.Advance(50);
    c.report(runner);
    clock.Advance(50);
    ASSERT_EQ(runner.held_run(), 2u);
    runner.OnHiddenProgress(2, {FlashPhase::kWriting, 30});
    clock.Advance(3000);
    std::vector<std::string> shown;
    for (const auto& s : sink.shown) shown.push_back(std::to_string(s.at) + " " + s.what);
    EXPECT_EQ(shown, (std::vector<std::string>{"0 status Flashing", "5100 status Flashing", "5200 progress 1 30"}))
        << "no \"Готово.\", no \"Нет изменений.\" while the next run writes";
    EXPECT_TRUE(board.chosen.empty());
    EXPECT_EQ(launcher.log.back().what, "hidden 2: " + line_) << "at its own speed";
  }
}

TEST_F(FlashRunTest, TheModeIsTakenWhenTheRunStarts) {
  runner_.ApplyConsoleMode(TData(0));
  runner_.StartFlashRun();
  runner_.ApplyConsoleMode(TData(1));
  clock_.Advance(100);
  ASSERT_EQ(launcher_.log.size(), 1u);
  EXPECT_EQ(launcher_.log[0].what.substr(0, 6), "hidden");
}

TEST_F(FlashRunTest, APathTheAnsiCodePageCannotHoldGoesToAvrdudeInItsShortForm) {
  hex_ = "C:\\fw\\мигалка.hex";
  line_ = "-Uflash:w:\"" + hex_ + "\":i -v";
  runner_.ApplyConsoleMode(TData(0));
  runner_.StartFlashRun();
  clock_.Advance(100);
  EXPECT_EQ(launcher_.log.back().what, "hidden 1: -Uflash:w:\"C:\\FW\\BLINK~1.HEX\":i -v");

  paths_.short_names = false;  // a volume without short names
  runner_.StartFlashRun();
  clock_.Advance(100);
  EXPECT_EQ(sink_.shown.back().what, "failure: " + std::string(kRussian[TextId::kUnreadablePath]));
  EXPECT_EQ(launcher_.log.back().what, "stop hidden") << "nothing started";
}


// A rebuild during a run or while "Готово." waits for its 2000 ms: the board may hold the
// older firmware, so "Нет изменений." must not follow (the change itself is shown by the
// auto-flash side, not by the runs).
TEST_F(FlashRunTest, ARewriteDuringARunOrAfterDoneIsNeverFollowedByNoChanges) {
  const struct {
    const char* name;
    std::int32_t console;     // the stored console value: 0 hidden, 1 console
    std::uint64_t rewrite_at;  // the run starts at 0, avrdude at 100
    std::uint32_t exit_code;
    std::vector<std::string> shown;
  } cases[] = {
      {"hidden, 0.5 s after done", 0, 1600, 0, {"0 status Flashing", "1100 status Done"}},
      {"hidden, 1.9 s after done", 0, 3000, 0, {"0 status Flashing", "1100 status Done"}},
      {"hidden, during the run", 0, 600, 0, {"0 status Flashing", "1100 status Done", "3100 status Changed"}},
      {"hidden, during the run that fails", 0, 600, 1, {"0 status Flashing", "1100 failure: avrdude завершился с кодом 1" + WholeOutputLine()}},
      {"hidden, before avrdude started: it read the new file", 0, 50, 0,
       {"0 status Flashing", "1100 status Done", "3100 status NoChanges"}},
      {"hidden, 2.1 s after done: too late to matter", 0, 3200, 0, {"0 status Flashing", "1100 status Done", "3100 status NoChanges"}},
      {"console, seen once the run has ended", 1, 1100, 0, {"0 status Flashing", "100 status Done"}},
      {"console, 1.9 s after done", 1, 2000, 0, {"0 status Flashing", "100 status Done"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(*this, false, false);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    launcher.console_exit = {std::nullopt, c.exit_code, "", {}};
    runner.ApplyConsoleMode(TData(c.console));
    runner.StartFlashRun();
    bool rewritten = false;
    auto rewrite_when_due = [&] {
      if (!rewritten && clock.now() >= c.rewrite_at) {
        rewritten = true;
        runner.OnHexRewritten();
      }
    };
    for (std::uint64_t t = 0; t < 6000; t += 50) {
      rewrite_when_due();
      if (t == 1100 && runner.held_run()) runner.OnHiddenExit(*runner.held_run(), {std::nullopt, c.exit_code, "", {}});
      rewrite_when_due();
      clock.Advance(50);
    }
    std::vector<std::string> shown;
    for (const auto& s : sink.shown) shown.push_back(std::to_string(s.at) + " " + s.what);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(FlashRunTest, AfterARunThatSawARewriteTheNextRunStartsClean) {
  runner_.ApplyConsoleMode(TData(0));
  runner_.StartFlashRun();
  clock_.Advance(100);
  runner_.OnHexRewritten();  // during the first run
  runner_.StartFlashRun();   // the change delay's run, which flashes the new file
  clock_.Advance(100);
  runner_.OnHiddenExit(2, {});
  clock_.Advance(2000);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 status Flashing", "100 status Flashing", "200 status Done", "2200 status NoChanges"}));
}

// A Nano whose bootloader talks at the other Nano's speed: at the first sign that nothing
// answers, that avrdude ends and the run goes on at the twin's speed.
TEST_F(FlashRunTest, ABoardWithATwinIsTriedAtTheTwinsSpeedWhenNothingAnswers) {
  GoOnAtTheTwinsSpeed();
  ASSERT_EQ(runner_.held_run(), 2u) << "at once, no second delay";
  EXPECT_EQ(launcher_.log.back().what, "hidden 2: -b115200");
  EXPECT_EQ(launcher_.log[launcher_.log.size() - 2].what, "stop hidden") << "the first avrdude ended first";
  runner_.OnHiddenNoAnswer(2, "not responding");  // the twin is tried once
  EXPECT_EQ(runner_.held_run(), 2u);
  runner_.OnHiddenProgress(2, {FlashPhase::kWriting, 50});
  EXPECT_TRUE(board_.chosen.empty()) << "nothing chosen before the twin has answered all through";
  clock_.Advance(3000);
  runner_.OnHiddenExit(2, {std::nullopt, 0, "", "done"});
  EXPECT_EQ(board_.chosen, std::vector<int>{4}) << "\"Nano 115200\" selected and stored";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 status Flashing", "100 progress 1 50", "3100 status Done",
                                               "3100 note 3: Плата ответила на 115200 бод: выбрана «Nano 115200»"}));
  EXPECT_EQ(runner_.whole_output(), StartWords(hex_, "57600") + "avrdude.exe " + line_ + "\r\nnot responding\r\n" +
                                        StartWords(hex_, "115200") + "avrdude.exe -b115200\r\ndone")
      << "each start named: its file, port and speed";
  runner_.StartFlashRun();
  EXPECT_EQ(sink_.shown.back().what, "status Flashing");
  EXPECT_EQ(sink_.shown[sink_.shown.size() - 2].what, "note 3: ") << "the note goes with the next run";
}

// A write or verify that stops making progress has lost the board: the run is ended 15 s after
// the last progress and says so. Before the write avrdude's own timing holds.
TEST_F(FlashRunTest, AWriteWithoutProgressFor15sIsEndedAndSaysTheBoardStoppedAnswering) {
  const std::string stalled =
      "failure: " + std::string(kRussian[TextId::kStalled]) + WholeOutputLine();
  const struct {
    const char* name;
    std::vector<std::pair<std::uint64_t, FlashProgress>> progress;  // at (ms after avrdude's start)
    std::optional<std::pair<std::uint64_t, AvrdudeExit>> exit;       // avrdude's own end
    std::vector<std::string> shown;  // after "0 status Flashing", the reports of progress left out
    bool ended;                      // the tool ended avrdude
  } cases[] = {
      {"silent from 30 % of the write", {{1000, {FlashPhase::kWriting, 30}}}, std::nullopt,
       {"16100 " + stalled}, true},
      {"silent in the verify", {{1000, {FlashPhase::kWriting, 100}}, {2000, {FlashPhase::kVerifying, 20}}},
       std::nullopt, {"17100 " + stalled}, true},
      {"slow but going on", {{1000, {FlashPhase::kWriting, 2}}, {15000, {FlashPhase::kWriting, 4}},
                             {29000, {FlashPhase::kVerifying, 0}}},
       std::pair<std::uint64_t, AvrdudeExit>{40000, {}}, {"40100 status Done", "42100 status NoChanges"}, false},
      {"before the write: avrdude's own retries", {}, std::pair<std::uint64_t, AvrdudeExit>{100000, {std::nullopt, 1, "avrdude error: programmer is not responding", {}}},
       {"100100 failure: " + std::string(kRussian[kFailureAdvice[kNoAnswerAdvice].advice]) +
        "\navrdude error: programmer is not responding" + WholeOutputLine()},
       false},
      {"the signature read (6.3) is no write", {{1000, {FlashPhase::kNone, 0}}},
       std::pair<std::uint64_t, AvrdudeExit>{30000, {}}, {"30100 status Done", "32100 status NoChanges"}, false},
      {"8.x gives up by itself in the write", {{1000, {FlashPhase::kWriting, 30}}},
       std::pair<std::uint64_t, AvrdudeExit>{3000, {std::nullopt, 1, "Error: programmer is not responding", {}}},
       {"3100 failure: " + std::string(kRussian[TextId::kStalled]) + "\nError: programmer is not responding" +
        WholeOutputLine()},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(*this, false, false);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    runner.ApplyConsoleMode(TData(0));
    runner.StartFlashRun();
    clock.Advance(100);
    for (std::uint64_t t = 0; t <= 120000; t += 100) {
      for (const auto& [at, p] : c.progress)
        if (at == t) runner.OnHiddenProgress(1, p);
      if (c.exit && c.exit->first == t) runner.OnHiddenExit(1, c.exit->second);
      clock.Advance(100);
    }
    std::vector<std::string> shown;
    for (const auto& s : sink.shown)
      if (!s.what.starts_with("progress")) shown.push_back(std::to_string(s.at) + " " + s.what);
    std::vector<std::string> expected = {"0 status Flashing"};
    expected.insert(expected.end(), c.shown.begin(), c.shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(launcher.log.back().what == "end hidden", c.ended);
    if (!c.ended) continue;
    // avrdude's end, when it comes, brings its words to the whole output and nothing else.
    const std::size_t shown_before = sink.shown.size();
    runner.OnHiddenExit(1, {std::nullopt, 1, "avrdude.exe: stk500_recv(): programmer is not responding", "words"});
    EXPECT_EQ(sink.shown.size(), shown_before);
    EXPECT_EQ(sink.shown.back().what, stalled);
    EXPECT_TRUE(runner.whole_output().ends_with("words"));
    EXPECT_FALSE(runner.held_run());
  }
}

// A board that answered at the twin's speed is the twin also when its write then stalls.
TEST_F(FlashRunTest, AStallAfterTheTwinAnsweredKeepsTheTwin) {
  GoOnAtTheTwinsSpeed();
  ASSERT_EQ(launcher_.log.back().what, "hidden 2: -b115200");
  runner_.OnHiddenProgress(2, {FlashPhase::kWriting, 10});
  clock_.Advance(FlashTimings::kStallMs);
  EXPECT_EQ(board_.chosen, std::vector<int>{4}) << "\"Nano 115200\" selected and stored";
  EXPECT_EQ(launcher_.log.back().what, "end hidden");
  runner_.OnHiddenExit(2, {std::nullopt, 1, "", "words"});
  EXPECT_EQ(board_.chosen, std::vector<int>{4}) << "once";
}

// The whole output tells which avrdude ran: its full path, and its version when it named it.
TEST_F(FlashRunTest, TheWholeOutputBeginsWithTheAvrdudeThatRan) {
  const struct {
    std::optional<std::string> program;
    std::string output;
    std::string first_line;
  } cases[] = {
      {"C:\\Arduino\\avrdude.exe", "\r\navrdude.exe: Version 6.3, compiled on Dec 16 2016 at 13:33:19\r\n",
       "C:\\Arduino\\avrdude.exe, версия 6.3\r\n"},
      {"C:\\tool\\avrdude.exe", "avrdude: 218 bytes of flash verified\r\n", "C:\\tool\\avrdude.exe\r\n"},
      {std::nullopt, "Avrdude version 8.1\r\n", ""},
  };
  runner_.ApplyConsoleMode(TData(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    paths_.program = c.program;
    runner_.StartFlashRun();
    clock_.Advance(100);
    runner_.OnHiddenExit(*runner_.held_run(), {std::nullopt, 0, "", c.output});
    EXPECT_EQ(runner_.whole_output(), c.first_line + StartWords(hex_, "115200") + "avrdude.exe " + line_ + "\r\n" + c.output);
  }
}

TEST_F(FlashRunTest, WhenTheTwinsSpeedFailsTooBothSpeedsAreNamed) {
  board_.index = 4;  // "Nano 115200"
  runner_.ApplyConsoleMode(TData(0));
  runner_.StartFlashRun();
  clock_.Advance(100);
  runner_.OnHiddenNoAnswer(1, "");
  EXPECT_EQ(launcher_.log.back().what, "hidden 2: -b57600");
  runner_.OnHiddenExit(2, {std::nullopt, 1, "avrdude stk500_recv() error: programmer is not responding", {}});
  EXPECT_EQ(sink_.shown.back().what, "failure: " + ExplainReason("avrdude stk500_recv() error: programmer is not responding", kRussian) +
                                         "\nПлата не ответила ни на 115200, ни на 57600 бод." + WholeOutputLine());
  EXPECT_TRUE(board_.chosen.empty());
}

TEST_F(FlashRunTest, TheTwinIsNeverTriedWhereItCannotHelp) {
  const struct {
    const char* name;
    int board;
    bool uses_baud;
    std::int32_t console;
    std::uint32_t reported_run;
  } cases[] = {
      {"a board without a twin (Pro Mini reset by hand)", 2, true, 0, 1},
      {"a line without the baud rate", 1, false, 0, 1},
      {"a console run: no output to read", 1, true, 1, 1},
      {"a report of a run no longer held", 1, true, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(*this, true, false);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    board.index = c.board;
    board.uses_baud = c.uses_baud;
    runner.ApplyConsoleMode(TData(c.console));
    runner.StartFlashRun();
    clock.Advance(100);
    const std::size_t launches = launcher.log.size();
    runner.OnHiddenNoAnswer(c.reported_run, "not responding");
    EXPECT_EQ(launcher.log.size(), launches) << "nothing stopped or started";
  }
}

// The HEX file is read before avrdude: a file that cannot be flashed never reaches it.
TEST_F(FlashRunTest, TheHexFileIsCheckedBeforeAvrdudeRuns) {
  const std::string blink = ":0400000001020304F2\r\n:00000001FF\r\n";
  const std::string unfinished = ":0400000001020304F2\r\n";
  const std::string big = HexOfSize(31008);
  const struct {
    const char* name;
    std::optional<std::string> file;
    int board;
    bool built_in;
    FlashTrigger trigger;
    std::vector<std::string> shown;  // after the click
    bool launched;
  } cases[] = {
      {"a sketch that fits", blink, 0, true, FlashTrigger::kClick,
       {"status Flashing", "status Done", "detail: 4 байт из 32 256 (0 %)"}, true},
      {"31 008 bytes for a Pro Mini", big, 2, true, FlashTrigger::kClick,
       {"failure: HEX-файл больше памяти платы: 31 008 из 30 720 байт.\nУменьшите скетч или проверьте тип платы."},
       false},
      {"31 008 bytes for a Nano 115200", big, 4, true, FlashTrigger::kClick,
       {"status Flashing", "status Done", "detail: 31 008 байт из 32 256 (96 %)"}, true},
      {"31 008 bytes, a hand-written line: the chip's 32 768", big, 1, false, FlashTrigger::kClick,
       {"status Flashing", "status Done", "detail: 31 008 байт из 32 768 (95 %)"}, true},
      {"still being written, in auto-flash mode: left to its next rewrite", unfinished, 0, true, FlashTrigger::kAuto,
       {"status Changed"}, false},
      {"then completed: its next rewrite's run flashes it", blink, 0, true, FlashTrigger::kAuto,
       {"status Flashing", "status Done", "detail: 4 байт из 32 256 (0 %)"}, true},
      {"cut short, by a click", unfinished, 0, true, FlashTrigger::kClick,
       {"failure: HEX-файл оборван: в нём нет последней строки.\nСоберите прошивку заново."}, false},
      {"a file that cannot be read: avrdude says why", std::nullopt, 0, true, FlashTrigger::kClick,
       {"status Flashing", "status Done"}, true},
      {"31 008 bytes for a Nano: only its twin can hold them", big, 1, true, FlashTrigger::kClick,
       {"status Flashing", "status Done", "detail: 31 008 байт из 32 256 (96 %)",
        "note 3: Плата ответила на 115200 бод: выбрана «Nano 115200»"},
       true},
  };
  runner_.ApplyConsoleMode(TData(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.Advance(10000);
    sink_.shown.clear();
    launcher_.log.clear();
    reader_.file = c.file;
    board_.index = c.board;
    board_.built_in = c.built_in;
    runner_.StartFlashRun(c.trigger);
    clock_.Advance(100);
    if (runner_.held_run()) runner_.OnHiddenExit(*runner_.held_run(), {});
    std::vector<std::string> shown;
    for (const auto& s : sink_.shown) shown.push_back(s.what);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(!launcher_.log.empty(), c.launched);
  }
  EXPECT_EQ(reader_.reads.back(), hex_);
  board_.uses_hex = false;  // a line without the HEX path: nothing to read
  reader_.reads.clear();
  runner_.StartFlashRun();
  EXPECT_TRUE(reader_.reads.empty());
}

// The twin switch with the file's room in view: the twin's run is checked against the twin's
// room; a file only the twin can hold goes at the twin's speed at once; a board that answered
// at the twin's speed is the twin, whatever failed after; "Готово." names the room of the
// board that answered; and a first avrdude that reached the board after it reported no answer
// goes on.
TEST_F(FlashRunTest, TheTwinSwitchWeighsTheFileAgainstTheTwinsRoom) {
  const std::string too_much_for_57600 = "HEX-файл больше памяти платы: 31 008 из 30 720 байт.\n"
                                         "Уменьшите скетч или проверьте тип платы.";
  const struct {
    const char* name;
    int board;
    std::uint32_t size;
    bool answered_since;        // the first avrdude's reader has seen the board since its report
    std::optional<AvrdudeExit> exit;  // of the run held at the end, if one is
    std::vector<std::string> launches;
    std::vector<std::string> shown;
    std::vector<int> chosen;
  } cases[] = {
      {"Nano 115200 on a 2 KB-bootloader board: refused before the twin runs", 4, 31008, false, std::nullopt,
       {"hidden 1: " + line_, "stop hidden"},
       {"status Flashing", "failure: Плата не ответила на 115200 бод, а «Nano» (57600 бод) этот файл не вместит.\n" +
                        too_much_for_57600 + WholeOutputLine()},
       {}},
      {"Nano with a sketch only Optiboot's room holds: 115200 at once", 1, 31000, false,
       AvrdudeExit{std::nullopt, 0, "", {}, true},
       {"hidden 1: -b115200"},
       {"status Flashing", "status Done", "detail: 31 000 байт из 32 256 (96 %)",
        "note 3: Плата ответила на 115200 бод: выбрана «Nano 115200»"},
       {4}},
      {"the same where nothing answers at 115200", 1, 31000, false,
       AvrdudeExit{std::nullopt, 1, "avrdude stk500_recv() error: programmer is not responding", {}, false},
       {"hidden 1: -b115200"},
       {"status Flashing", "failure: " + ExplainReason("avrdude stk500_recv() error: programmer is not responding", kRussian) +
                        "\nФайл велик для «Nano», поэтому пробовал только 115200 бод («Nano 115200»): плата не "
                        "ответила." + WholeOutputLine()},
       {}},
      {"answered at the twin's speed, then the verify failed: the twin is kept, no \"neither\"", 1, 4, false,
       AvrdudeExit{std::nullopt, 1, "avrdude: verification error, first mismatch at byte 0x0000", {}, true},
       {"hidden 1: " + line_, "stop hidden", "hidden 2: -b115200"},
       {"status Flashing", "failure: " + ExplainReason("avrdude: verification error, first mismatch at byte 0x0000", kRussian) +
                        WholeOutputLine(),
        "note 3: Плата ответила на 115200 бод: выбрана «Nano 115200»"},
       {4}},
      {"done at the twin's speed: the size against the twin's room", 4, 31008 - 1000, false,
       AvrdudeExit{std::nullopt, 0, "", {}, true},
       {"hidden 1: " + line_, "stop hidden", "hidden 2: -b57600"},
       {"status Flashing", "status Done", "detail: 30 008 байт из 30 720 (98 %)",
        "note 3: Плата ответила на 57600 бод: выбрана «Nano»"},
       {1}},
      {"asked again: the board answered on avrdude's second attempt", 1, 4, true,
       AvrdudeExit{std::nullopt, 0, "", {}, true},
       {"hidden 1: " + line_},
       {"status Flashing", "status Done", "detail: 4 байт из 30 720 (0 %)"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(*this, true, true);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    board.index = c.board;
    reader.file = HexOfSize(c.size);
    runner.ApplyConsoleMode(TData(0));
    runner.StartFlashRun();
    clock.Advance(100);
    launcher.answered = c.answered_since;
    runner.OnHiddenNoAnswer(1, "not responding");
    if (c.exit && runner.held_run()) runner.OnHiddenExit(*runner.held_run(), *c.exit);
    clock.Advance(1000);
    std::vector<std::string> launches;
    for (const auto& l : launcher.log)
      if (l.at > 0 && !(l.what == "stop hidden" && launches.empty())) launches.push_back(l.what);
    EXPECT_EQ(launches, c.launches);
    std::vector<std::string> shown;
    for (const auto& s : sink.shown) shown.push_back(s.what);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(board.chosen, c.chosen);
    if (!c.exit) {
      EXPECT_FALSE(runner.held_run()) << "a refusal leaves no run held";
    }
  }
}

// A refused file ends what has not begun: the click's pending start, and its reason stays;
// neither the older run's "Готово." nor "Прошивка изменилась!" replaces it. An avrdude already
// running writes the build it read to its end, and then the refusal shows, saying whether that
// build was written.
TEST_F(FlashRunTest, ARefusalEndsWhatHasNotBegunAndWaitsForTheWriteInProgress) {
  const std::string refusal = "failure: HEX-файл оборван: в нём нет последней строки.\nСоберите прошивку заново.";
  const std::string whole = ":0400000001020304F2\r\n:00000001FF\r\n";
  const std::string cut = ":0400000001020304F2\r\n";
  runner_.ApplyConsoleMode(TData(0));
  reader_.file = whole;
  runner_.StartFlashRun();
  clock_.Advance(50);  // its start is pending
  reader_.file = cut;
  runner_.StartFlashRun();
  clock_.Advance(10000);
  EXPECT_TRUE(launcher_.log.empty()) << "the pending start was ended";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 status Flashing", "50 " + refusal}));

  const struct {
    const char* name;
    AvrdudeExit exit;  // of the run held when the refusal came
    std::string shown;
  } cases[] = {
      {"written", {}, refusal + "\nПредыдущая сборка записана в плату."},
      {"failed", {std::nullopt, 1, "", {}}, refusal + "\nПредыдущая сборка в плату не записана."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.shown.clear();
    launcher_.log.clear();
    reader_.file = whole;
    runner_.StartFlashRun();
    clock_.Advance(100);
    const std::uint32_t held = runner_.held_run().value_or(0);
    ASSERT_NE(held, 0u);
    runner_.OnHiddenProgress(held, {FlashPhase::kWriting, 40});
    runner_.OnHexRewritten();  // during the write
    reader_.file = cut;
    runner_.StartFlashRun();
    EXPECT_EQ(runner_.held_run(), held) << "the write goes on";
    runner_.OnHiddenProgress(held, {FlashPhase::kWriting, 60});
    clock_.Advance(1000);
    runner_.OnHiddenExit(held, c.exit);
    clock_.Advance(10000);
    EXPECT_EQ(launcher_.log.size(), 1u) << "nothing stopped, nothing more started";
    EXPECT_EQ(Shown(), (std::vector<std::string>{std::to_string(clock_.now() - 11100) + " status Flashing",
                                                 std::to_string(clock_.now() - 11000) + " progress 1 40",
                                                 std::to_string(clock_.now() - 11000) + " progress 1 60",
                                                 std::to_string(clock_.now() - 10000) + " " + c.shown}));
    EXPECT_FALSE(runner_.held_run());
  }
}

// A stored port the system no longer lists is said; avrdude would only fail on "\\.\".
TEST_F(FlashRunTest, AMissingPortIsSaidAndNothingRuns) {
  const std::string said = "failure: Порт COM9 не найден: подключите плату или выберите её порт.";
  runner_.ApplyConsoleMode(TData(0));
  missing_port_ = "COM9";
  runner_.StartFlashRun();
  runner_.StartFlashRun(FlashTrigger::kAuto);
  clock_.Advance(5000);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 " + said, "0 " + said}));
  EXPECT_TRUE(launcher_.log.empty());
  EXPECT_TRUE(reader_.reads.empty()) << "the file is not read for a run that cannot start";

  sink_.shown.clear();
  missing_port_.clear();
  runner_.StartFlashRun();
  missing_port_ = "COM9";  // gone while the run waited to start
  clock_.Advance(100);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"5000 status Flashing", "5100 " + said}));
  EXPECT_FALSE(runner_.held_run());

  sink_.shown.clear();
  board_.uses_port = false;  // a hand-written line names its own port
  runner_.StartFlashRun();
  clock_.Advance(100);
  EXPECT_TRUE(runner_.held_run());
}

// A board name this version does not know leaves no board selected: a line that takes the
// baud rate would give avrdude an empty -b, so the run says to select the board; a line of
// its own speed runs.
TEST_F(FlashRunTest, NoBoardSelectedIsSaidWhereTheLineTakesTheBaudRate) {
  const struct {
    const char* name;
    bool uses_baud;
    std::vector<std::string> shown;
    bool launched;
  } cases[] = {
      {"the built-in line", true, {"failure: Плата не выбрана: выберите «тип Arduino» в параметрах."}, false},
      {"a line with a speed of its own", false, {"status Flashing"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(*this, true, true);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    board.index = -1;
    board.uses_baud = c.uses_baud;
    reader.file = HexOfSize(100);
    runner.ApplyConsoleMode(TData(0));
    runner.StartFlashRun();
    clock.Advance(1000);
    std::vector<std::string> shown;
    for (const auto& s : sink.shown) shown.push_back(s.what);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(!launcher.log.empty(), c.launched);
    EXPECT_TRUE(reader.reads.empty() || c.launched) << "the file is not read for a run that cannot start";
  }
}

// The file is read away from the window thread; the run starts when its bytes arrive; a newer
// run or another path supersedes bytes still on their way, and after a rewrite the rebuilt file
// is read again and decides.
TEST_F(FlashRunTest, TheRunStartsWhenTheFilesBytesArriveUnlessSuperseded) {
  const std::string blink = ":0400000001020304F2\r\n:00000001FF\r\n";
  runner_.ApplyConsoleMode(TData(0));
  reader_.at_once = false;
  runner_.StartFlashRun();
  clock_.Advance(1000);
  EXPECT_TRUE(sink_.shown.empty()) << "nothing shown or started while the file is read";
  EXPECT_TRUE(launcher_.log.empty());
  runner_.OnHexRead(reader_.pending.back(), blink);
  clock_.Advance(100);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1000 status Flashing"}));
  EXPECT_EQ(runner_.held_run(), 1u);
  runner_.OnHiddenExit(1, {});
  clock_.Advance(2000);

  const struct {
    const char* name;
    std::function<void()> supersede;
    std::vector<std::string> shown;
  } cases[] = {
      {"a newer click", [this] { runner_.StartFlashRun(); }, {}},
      {"another path: nothing of the file before is flashed", [this] { runner_.OnHexPathChanged(); }, {"status NoChanges"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.shown.clear();
    runner_.StartFlashRun();
    const std::uint32_t superseded = reader_.pending.back();
    c.supersede();
    runner_.OnHexRead(superseded, blink);
    clock_.Advance(1000);
    std::vector<std::string> shown;
    for (const auto& s : sink_.shown) shown.push_back(s.what);
    EXPECT_EQ(shown, c.shown);
  }
  sink_.shown.clear();
  runner_.StartFlashRun();
  runner_.OnHexRewritten();
  const std::size_t reads = reader_.reads.size();
  runner_.OnHexRead(reader_.pending.back(), blink);  // the older file's bytes
  EXPECT_TRUE(sink_.shown.empty());
  ASSERT_EQ(reader_.reads.size(), reads + 1) << "the rebuilt file is read again";
  const std::uint32_t last = reader_.pending.back();
  runner_.OnHexRead(last, std::string(":0400000001020304F2\r\n"));
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown.back().what,
            "failure: HEX-файл оборван: в нём нет последней строки.\nСоберите прошивку заново.");
  runner_.OnHexRead(last, blink);
  EXPECT_EQ(sink_.shown.size(), 1u) << "bytes are taken once";
}

// The retry at the twin's speed is a start like the first: it goes with a file checked after
// its last rewrite, under the path named now, at a port the system lists. What changed while
// the first attempt waited for an answer is read and checked again first.
TEST_F(FlashRunTest, TheTwinsRetryStartsOnlyWithAFileCheckedAsItIsNow) {
  const std::string other = "C:\\fw\\other.hex";
  const struct {
    const char* name;
    std::function<void(FlashRunner&, FakeHexReader&)> meanwhile;
    std::vector<std::string> reads;     // after the first
    std::vector<std::string> launches;  // after the first
    std::vector<std::string> shown;     // after "status Flashing", once a retry that started has ended with 0
  } cases[] = {
      {"nothing changed: at once, with the file as checked", [](FlashRunner&, FakeHexReader&) {}, {},
       {"stop hidden", "hidden 2: -b115200"},
       {"status Done", "detail: 1 008 байт из 32 256 (3 %)", "note 3: Плата ответила на 115200 бод: выбрана «Nano 115200»",
        "status NoChanges"}},
      {"another path named: its file is read and written",
       [this, &other](FlashRunner& r, FakeHexReader& reader) {
         hex_ = other;
         reader.file = HexOfSize(2000);
         r.OnHexPathChanged();
       },
       {other},
       {"stop hidden", "hidden 2: -b115200"},
       {"status Done", "detail: 2 000 байт из 32 256 (6 %)", "note 3: Плата ответила на 115200 бод: выбрана «Nano 115200»",
        "status NoChanges"}},
      {"the file rebuilt: read again, and no \"changed\" after, as the retry wrote it",
       [](FlashRunner& r, FakeHexReader& reader) {
         reader.file = HexOfSize(2000);
         r.OnHexRewritten();
       },
       {"C:\\fw\\blink.hex"},
       {"stop hidden", "hidden 2: -b115200"},
       {"status Done", "detail: 2 000 байт из 32 256 (6 %)", "note 3: Плата ответила на 115200 бод: выбрана «Nano 115200»",
        "status NoChanges"}},
      {"the file rebuilt into one that cannot be flashed: refused, nothing started",
       [](FlashRunner& r, FakeHexReader& reader) {
         reader.file = std::string("hello\r\n");
         r.OnHexRewritten();
       },
       {"C:\\fw\\blink.hex"},
       {"stop hidden"},
       {"failure: " + HexFailureText({HexVerdict::Kind::kNotHex, 0, 1}, kOptibootRoom, kRussian)}},
      {"the port gone: said, nothing started",
       [this](FlashRunner&, FakeHexReader&) { missing_port_ = "COM9"; },
       {},
       {"stop hidden"},
       {"failure: Порт COM9 не найден: подключите плату или выберите её порт."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hex_ = "C:\\fw\\blink.hex";
    missing_port_.clear();
    Rig rig(*this, true, true);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    board.index = 1;  // "Nano"
    reader.file = HexOfSize(1008);
    runner.ApplyConsoleMode(TData(0));
    runner.StartFlashRun();
    clock.Advance(100);
    ASSERT_EQ(launcher.log.size(), 1u);
    c.meanwhile(runner, reader);
    runner.OnHiddenNoAnswer(1, "not responding");
    if (runner.held_run() == 2u) runner.OnHiddenExit(2, {std::nullopt, 0, "", "done", true});
    clock.Advance(5000);
    EXPECT_EQ(std::vector<std::string>(reader.reads.begin() + 1, reader.reads.end()), c.reads);
    std::vector<std::string> launches;
    for (std::size_t i = 1; i < launcher.log.size(); ++i) launches.push_back(launcher.log[i].what);
    EXPECT_EQ(launches, c.launches);
    std::vector<std::string> shown;
    for (std::size_t i = 1; i < sink.shown.size(); ++i) shown.push_back(sink.shown[i].what);
    EXPECT_EQ(shown, c.shown);
  }
}

// A hidden avrdude writes the build before while the next build's bytes are read and refused:
// the refusal says what became of the build before, whether avrdude ended before or after the
// bytes came.
TEST_F(FlashRunTest, ARefusalAfterAHeldRunSaysWhatBecameOfItWhicheverCameFirst) {
  const std::string refusal = "failure: HEX-файл оборван: в нём нет последней строки.\nСоберите прошивку заново.";
  const struct {
    const char* name;
    bool exit_first;
    std::uint32_t exit_code;
    std::string last;
  } cases[] = {
      {"the bytes first, then exit 0", false, 0, refusal + "\nПредыдущая сборка записана в плату."},
      {"exit 0 first, then the bytes", true, 0, refusal + "\nПредыдущая сборка записана в плату."},
      {"the bytes first, then a failure", false, 1, refusal + "\nПредыдущая сборка в плату не записана."},
      {"a failure first, then the bytes", true, 1, refusal + "\nПредыдущая сборка в плату не записана."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(*this, true, true);
    auto& [clock, sink, launcher, board, reader, runner] = rig;
    reader.file = HexOfSize(100);
    runner.ApplyConsoleMode(TData(0));
    runner.StartFlashRun();
    clock.Advance(100);
    runner.OnHiddenProgress(1, {FlashPhase::kWriting, 40});
    reader.at_once = false;
    runner.StartFlashRun();  // the next build, read while the write goes on
    const auto exit = [&] { runner.OnHiddenExit(1, {std::nullopt, c.exit_code, "", {}}); };
    const auto bytes = [&] { runner.OnHexRead(reader.pending.back(), std::string(":0400000001020304F2\r\n")); };
    if (c.exit_first) {
      exit();
      bytes();
    } else {
      bytes();
      exit();
    }
    clock.Advance(5000);
    EXPECT_EQ(sink.shown.back().what, c.last);
    EXPECT_FALSE(runner.held_run());
    EXPECT_EQ(launcher.log.size(), 1u) << "nothing more started";
  }
}

// What the next build's path or file does to what waits: another path drops a refusal that
// waits for the write (the write's own end then shows); a rewrite while a start is pending
// makes the gate read the file again, so avrdude never reads bytes the check has not seen.
TEST_F(FlashRunTest, APathOrARewriteReachesWhatWaits) {
  const std::string blink = ":0400000001020304F2\r\n:00000001FF\r\n";
  runner_.ApplyConsoleMode(TData(0));
  runner_.StartFlashRun();
  clock_.Advance(100);
  runner_.OnHiddenProgress(1, {FlashPhase::kWriting, 40});
  reader_.file = std::string("hello\r\n");
  runner_.StartFlashRun();  // refused; waits for the write
  hex_ = "C:\\fw\\other.hex";
  runner_.OnHexPathChanged();
  runner_.OnHiddenExit(1, {});
  clock_.Advance(2000);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0 status Flashing", "100 progress 1 40", "100 status Done", "2100 status NoChanges"}))
      << "the write's own outcome, not the earlier file's refusal";

  sink_.shown.clear();
  reader_.file = blink;
  runner_.StartFlashRun();
  clock_.Advance(50);
  reader_.file = std::string(":0400000001020304F2\r\n");  // rebuilt while the start waits, and cut short
  runner_.OnHexRewritten();
  const std::size_t reads = reader_.reads.size();
  const std::size_t launches = launcher_.log.size();
  clock_.Advance(50);
  EXPECT_EQ(reader_.reads.size(), reads + 1) << "read again at the start";
  EXPECT_EQ(launcher_.log.size(), launches) << "the rebuilt file's refusal: nothing started";
  EXPECT_EQ(sink_.shown.back().what, "failure: HEX-файл оборван: в нём нет последней строки.\nСоберите прошивку заново.");
}

TEST(WithConfigPath, GivesAvrdudeItsConfigurationWhereTheCodePageLacksTheFolder) {
  const struct {
    const char* name;
    std::optional<std::string> config;
    bool short_names;
    std::string line;
    std::string given;
  } cases[] = {
      {"a folder the code page holds", "C:\\tools\\avrdude.conf", true, "-v", "-v"},
      {"letters the code page lacks", "C:\\Мои программы\\avrdude.conf", true, "-v",
       "-C \"C:\\MOIPRO~1\\AVRDUDE.CON\" -v"},
      {"the line has a -C of its own", "C:\\Мои программы\\avrdude.conf", true, "-v -C x.conf", "-v -C x.conf"},
      {"-C at the start", "C:\\Мои программы\\avrdude.conf", true, "-Cx.conf", "-Cx.conf"},
      {"a -C inside a word is not one", "C:\\Мои программы\\avrdude.conf", true, "-P\\\\.\\COM3 -x-C",
       "-C \"C:\\MOIPRO~1\\AVRDUDE.CON\" -P\\\\.\\COM3 -x-C"},
      {"no short name: the advice stays", "C:\\Мои программы\\avrdude.conf", false, "-v", "-v"},
      {"no avrdude.conf beside avrdude", std::nullopt, true, "-v", "-v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AsciiPaths paths;
    paths.config = c.config;
    paths.short_names = c.short_names;
    EXPECT_EQ(WithConfigPath(c.line, paths), c.given);
  }
}

}  // namespace
}  // namespace tamrik
