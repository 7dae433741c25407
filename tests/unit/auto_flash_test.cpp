/*
 * Checks on a hand-driven clock when a rewritten hex file leads to an automatic run, and what the
 * user is shown meanwhile. The fixture wires AutoFlash to recorders: rewrites go in through
 * RewriteAt, and run times, statuses, button states and stored settings come out in lists that the
 * tests compare whole. The last test joins a FlashRunner and an AutoFlash through HexFileEvents,
 * so that one file report reaches both. A delay ends only as the clock is advanced, so the tests
 * move it past 2000 ms before they read the runs.
 */
#include "flash/auto_flash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_settings_store.h"
#include "doubles/flash_run_fakes.h"
#include "doubles/flash_runner_parts.h"
#include "flash/hex_file_events.h"

namespace tamrik {
namespace {

class RecordingStatus : public FlashStatusSink {
 public:
  void ShowStatus(StatusIndex status) override { shown.push_back(status); }
  void ShowFailure(std::string_view) override {}
  void ShowProgress(const FlashProgress&) override {}
  void SetNote(StatusNote, std::string_view) override {}
  std::vector<StatusIndex> shown;
};

class AutoFlashTest : public ::testing::Test {
 protected:
  void RewriteAt(std::uint64_t ms) {
    // Takes a time on the clock, not a step. The subtraction is unsigned, so the times of one test
    // must not go backwards: an earlier one would wrap to a huge advance.
    clock_.Advance(ms - clock_.now());
    auto_flash_.OnHexRewritten();
  }
  testing::FakeClock clock_;
  testing::FakeSettingsStore store_;
  RecordingStatus status_;
  std::vector<std::uint64_t> runs_;
  std::vector<std::string> buttons_;
  // Stays the last member: its callbacks fill the lists above, which are thus built before it and
  // destroyed after it.
  AutoFlash auto_flash_{AutoFlash::Parts{
      clock_, store_, status_, [this] { runs_.push_back(clock_.now()); },
      [this](bool v) { buttons_.push_back(std::string("auto ") + (v ? "1" : "0")); },
      [this](bool v) { buttons_.push_back(std::string("manual ") + (v ? "1" : "0")); }}};
};

TEST_F(AutoFlashTest, TheDelayStartsAtTheFirstRewriteAndIsNeitherRestartedNorExtended) {
  auto_flash_.ApplyAutoMode(TData(1));
  // The delay begun at 0 takes in 500 and 1900 and ends at 2000; 2100 comes after that run and
  // begins another, due at 4100. If each rewrite restarted the delay, the only run would be at
  // 4100.
  for (std::uint64_t t : {0, 500, 1900, 2100}) RewriteAt(t);
  clock_.Advance(10000);
  EXPECT_EQ(runs_, (std::vector<std::uint64_t>{2000, 4100}));
  EXPECT_EQ(status_.shown, (std::vector<StatusIndex>{StatusIndex::kChanged, StatusIndex::kChanged, StatusIndex::kChanged,
                                                     StatusIndex::kChanged}))
      << "every rewrite shows the change";
}

TEST_F(AutoFlashTest, TheModeInForceWhenTheDelayEndsDecides) {
  // Applying a mode stores nothing, while each pick does, hence two writes for three mode changes.
  // The pick of kAuto at 1000 lets the rewrite of 0 run at 2000; the pick of kManual at 4000 stops
  // the run due at 5000.
  auto_flash_.ApplyAutoMode(TData(0));
  RewriteAt(0);
  clock_.Advance(1000);
  auto_flash_.PickAutoMode(AutoMode::kAuto);  // within the delay
  clock_.Advance(1000);
  RewriteAt(3000);
  clock_.Advance(1000);
  auto_flash_.PickAutoMode(AutoMode::kManual);  // within the delay
  clock_.Advance(5000);
  EXPECT_EQ(runs_, std::vector<std::uint64_t>{2000});
  EXPECT_EQ(store_.writes(), (std::vector<testing::FakeSettingsStore::Write>{{"Init", "Auto", "1"},
                                                                            {"Init", "Auto", "0"}}));
}

TEST_F(AutoFlashTest, AHandEditedTwoShowsBothButtonsAndBehavesAsManual) {
  auto_flash_.ApplyAutoMode(TData(2));
  EXPECT_EQ(buttons_, (std::vector<std::string>{"auto 1", "manual 1"}));
  EXPECT_EQ(auto_flash_.manual_state(), 3);
  RewriteAt(0);
  clock_.Advance(3000);
  EXPECT_TRUE(runs_.empty());
  buttons_.clear();
  auto_flash_.PickAutoMode(AutoMode::kManual);
  EXPECT_EQ(buttons_, (std::vector<std::string>{"auto 0", "manual 1"}));
}

// The pending run would flash whatever the box holds when the delay ends: another path ends it.
TEST_F(AutoFlashTest, AnotherHexPathEndsThePendingDelayAndARebuildOfTheNewFileStartsItsOwn) {
  auto_flash_.ApplyAutoMode(TData(1));
  RewriteAt(0);
  clock_.Advance(700);
  // Without this the delay begun at 0 would run at 2000. The rewrite at 1000 must get a full delay
  // of its own, so the one run is at 3000.
  auto_flash_.OnHexPathChanged();
  EXPECT_FALSE(auto_flash_.delay_running());
  RewriteAt(1000);  // the new file rebuilt
  clock_.Advance(10000);
  EXPECT_EQ(runs_, std::vector<std::uint64_t>{3000});
}

// The watch's reports reach both the runs and auto-flash: a rebuild while "Готово." waits shows
// the change (never "Нет изменений.") and, in auto-flash mode, is flashed 2 s later; another
// path ends a start still pending for the file before and drops the delay of its rewrite.
TEST(HexFileEvents, ARewriteAndAnotherPathReachTheRunsAndAutoFlash) {
  const struct {
    const char* name;
    bool other_path;  // else a rewrite, 500 ms after "Готово."
    std::vector<std::string> shown;
    // Includes the first run, so 1 means that the second start never reached the launcher.
    std::size_t launches;
  } cases[] = {
      {"a rebuild after \"Готово.\"", false,
       {"100 status Done", "600 status Changed", "2600 status Flashing", "2700 status Done", "4700 status NoChanges"},
       2},
      {"another path while a start is pending and a delay runs", true,
       {"100 status Done", "600 status Changed", "610 status Flashing", "620 status NoChanges"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeClock clock;
    testing::RecordingSink sink(clock);
    testing::FakeLauncher launcher(clock);
    testing::AsciiPaths paths;
    testing::FakeSettingsStore store;
    FlashRunner runs(testing::FlashRunnerParts(clock, sink, launcher, paths, store).Build(), Texts(Language::kRussian));
    AutoFlash auto_flash(AutoFlash::Parts{clock, store, sink, [&runs] { runs.StartFlashRun(FlashTrigger::kAuto); },
                                          [](bool) {}, [](bool) {}});
    HexFileEvents events(runs, auto_flash);
    runs.ApplyConsoleMode(TData(1));  // console runs: each ends where it starts
    auto_flash.ApplyAutoMode(TData(1));
    runs.StartFlashRun();
    clock.Advance(600);
    events.OnRewritten();
    if (c.other_path) {
      clock.Advance(10);
      runs.StartFlashRun();  // a click on the rebuilt file
      clock.Advance(10);
      // At 620 both the start of 610 and the delay of 600, due at 2600, are open; either one left
      // alive would add a status or a launch.
      events.OnPathChanged();
    }
    clock.Advance(10000);
    std::vector<std::string> shown;
    // "Flashing" at 0 belongs to the first run, which both cases share, so the tables leave it
    // out.
    for (const auto& s : sink.shown)
      if (s.what != "status Flashing" || s.at > 0) shown.push_back(std::to_string(s.at) + " " + s.what);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(launcher.log.size(), c.launches);
  }
}

}  // namespace
}  // namespace tamrik
