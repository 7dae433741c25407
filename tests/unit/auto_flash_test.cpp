#include "flash/auto_flash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_settings_store.h"

namespace tamrik {
namespace {

TEST(PathSplit, FolderAndNameByTheLastSeparator) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\fw\\blink.hex", "C:\\fw\\", "blink.hex"},
      {"blink.hex", "\\", "blink.hex"},
      {"", "", ""},
      {"C:\\fw\\", "C:\\fw\\", ""},
      {"C:/fw/blink.hex", "C:/fw/", "blink.hex"},
      {"C:/fw/build\\blink.hex", "C:/fw/build\\", "blink.hex"},  // the last separator of either kind
      {"C:\\a/b\\c.hex", "C:\\a/b\\", "c.hex"},
      {"C:\\a\\b/c.hex", "C:\\a\\b/", "c.hex"},
      {"\\\\server\\share\\x.hex", "\\\\server\\share\\", "x.hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(NamePart(c.path), c.name);
  }
}

TEST(CleanHexPath, TakesAwayOnePairOfQuotesAndTheBlanksAround) {
  const struct {
    const char* text;
    const char* path;
  } cases[] = {
      {"\"C:\\fw\\blink.hex\"", "C:\\fw\\blink.hex"},  // Explorer's "Copy as path"
      {"  C:\\fw\\blink.hex  ", "C:\\fw\\blink.hex"},
      {" \t\"C:\\fw\\blink.hex\" ", "C:\\fw\\blink.hex"},
      {"\" C:\\fw\\blink.hex \"", "C:\\fw\\blink.hex"},
      {"C:/fw/build\\blink.hex", "C:/fw/build\\blink.hex"},
      {"C:\\My Documents\\blink.hex", "C:\\My Documents\\blink.hex"},  // blanks inside stay
      {"\"\"C:\\fw\\blink.hex\"\"", "\"C:\\fw\\blink.hex\""},            // one pair only
      {"\"C:\\fw\\blink.hex", "\"C:\\fw\\blink.hex"},                    // no pair
      {"\"", "\""},
      {"\"\"", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CleanHexPath(c.text), c.path);
  }
}

// The system's record layout: next offset, action, name length in bytes, UTF-16LE name.
struct RecordSpec {
  std::uint32_t action;
  std::u16string name;
};

std::vector<std::uint8_t> Batch(const std::vector<RecordSpec>& records) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t at = out.size();
    const std::size_t bytes = records[r].name.size() * 2;
    const std::size_t size = (12 + bytes + 3) / 4 * 4;  // records are DWORD-aligned
    out.resize(at + size, 0);
    put(at, r + 1 < records.size() ? static_cast<std::uint32_t>(size) : 0);
    put(at + 4, records[r].action);
    put(at + 8, static_cast<std::uint32_t>(bytes));
    for (std::size_t i = 0; i < records[r].name.size(); ++i) {
      out[at + 12 + 2 * i] = static_cast<std::uint8_t>(records[r].name[i] & 0xFF);
      out[at + 13 + 2 * i] = static_cast<std::uint8_t>(records[r].name[i] >> 8);
    }
  }
  return out;
}

TEST(ChangeRecords, AreWalkedInOrderWithUtf8NamesTrimmedOfBlanks) {
  const auto batch = Batch({{3, u"blink.hex"}, {4, u"old.hex"}, {5, u" \tмигалка.hex "}, {1, u"闪烁.hex"}});
  std::vector<std::string> seen;
  WalkChangeRecords(batch, [&](const ChangeRecord& r) {
    seen.push_back(std::to_string(r.action) + " " + r.name);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"3 blink.hex", "4 old.hex", "5 мигалка.hex", "1 闪烁.hex"}));
}

TEST(ChangeRecords, DamagedOrStoppedBatchesEndTheWalk) {
  auto batch = Batch({{3, u"a.hex"}, {3, u"b.hex"}, {3, u"c.hex"}});
  int visits = 0;
  WalkChangeRecords(batch, [&](const ChangeRecord&) { return ++visits < 2; });
  EXPECT_EQ(visits, 2) << "the walk stops when asked";

  batch[8] = 0xFF;  // the first name claims more bytes than the batch holds
  visits = 0;
  WalkChangeRecords(batch, [&](const ChangeRecord&) { return ++visits, true; });
  EXPECT_EQ(visits, 0);

  const std::vector<std::uint8_t> zeros(4097, 0);
  std::vector<std::uint32_t> actions;
  WalkChangeRecords(zeros, [&](const ChangeRecord& r) { return actions.push_back(r.action), true; });
  EXPECT_EQ(actions, std::vector<std::uint32_t>{0}) << "an all-zero buffer is one record of action 0";
}

class FakeWatch : public FolderWatch {
 public:
  void Restart(std::uint32_t id, const std::string& folder, const std::string& file) override {
    log.push_back("restart " + std::to_string(id) + " " + folder + " " + file);
  }
  void WaitFor(std::uint32_t id, const std::string& folder) override {
    log.push_back("wait " + std::to_string(id) + " " + folder);
  }
  void Stop() override { log.push_back("stop"); }
  std::vector<std::string> log;
};

class FolderWatcherTest : public ::testing::Test {
 protected:
  // The path taken and its watch in place, with the HEX file's stamp.
  void Watching(const std::string& path, std::optional<std::uint64_t> stamp = 100) {
    watcher_.TakePath(path);
    watcher_.OnArmed(watcher_.watch_id(), stamp);
    watch_.log.clear();
  }
  std::uint32_t id() const { return watcher_.watch_id(); }

  testing::FakeClock clock_;
  FakeWatch watch_;
  int rewrites_ = 0;
  std::vector<std::string> notes_;
  FolderWatcher watcher_{FolderWatcher::Parts{watch_, clock_, [this] { ++rewrites_; },
                                              [this](std::string_view note) { notes_.emplace_back(note); }}};
};

TEST_F(FolderWatcherTest, EveryPathRestartsTheWatchOnItsFolder) {
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.TakePath("");
  watcher_.TakePath("C:/fw/build\\blink.hex");
  watcher_.TakePath("blink.hex");
  EXPECT_EQ(watch_.log, (std::vector<std::string>{"restart 1 C:\\fw\\ blink.hex", "stop", "restart 2 \\ ", "stop",
                                                  "restart 3 C:\\fw\\build\\ blink.hex", "stop",
                                                  "restart 4 \\ blink.hex"}));
  EXPECT_EQ(watcher_.hex_name(), "blink.hex");
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kArming);
}

TEST_F(FolderWatcherTest, WritesCreationsAndRenamesIntoPlaceOfTheExactNameAreRewrites) {
  Watching("C:\\fw\\blink.hex");
  const struct {
    std::uint32_t action;
    std::u16string name;
    bool rewrite;
  } cases[] = {
      {3, u"blink.hex", true},   {1, u"blink.hex", true},  {5, u"blink.hex", true},
      {2, u"blink.hex", false},  {4, u"blink.hex", false}, {3, u"Blink.hex", false},
      {3, u"blink.hex.tmp", false}, {3, u"other.hex", false}, {0, u"blink.hex", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    rewrites_ = 0;
    watcher_.OnBatch(id(), Batch({{c.action, c.name}}), 100);
    EXPECT_EQ(rewrites_, c.rewrite ? 1 : 0);
  }
}

TEST_F(FolderWatcherTest, UnicodeNamesMatchAndAnyMixOfSeparatorsMatchesToo) {
  const struct {
    const char* path;
    std::u16string record;
  } cases[] = {
      {"C:\\прошивки\\мигалка.hex", u"мигалка.hex"},
      {"C:/fw/blink.hex", u"blink.hex"},
      {"C:/fw/build\\blink.hex", u"blink.hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    rewrites_ = 0;
    Watching(c.path);
    watcher_.OnBatch(id(), Batch({{3, c.record}}), 100);
    EXPECT_EQ(rewrites_, 1);
  }
}

TEST_F(FolderWatcherTest, EveryRecordOfABatchCountsInOrderAndStaleReportsAreDropped) {
  Watching("C:\\fw\\blink.hex");
  const std::uint32_t first = id();
  watcher_.OnBatch(first, Batch({{3, u"blink.hex"}, {3, u"x.hex"}, {3, u"blink.hex"}}), 100);
  EXPECT_EQ(rewrites_, 2);
  Watching("C:\\fw\\blink.hex");
  watcher_.OnBatch(first, Batch({{3, u"blink.hex"}}), 100);
  watcher_.OnLost(first, {WatchLossKind::kMissing, ""});
  watcher_.OnFolderStirred(first);
  EXPECT_EQ(rewrites_, 2) << "reports of the stopped watch";
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWatching);
  EXPECT_TRUE(watch_.log.empty());
}

TEST_F(FolderWatcherTest, ANewPathDuringABatchEndsItsWalk) {
  FolderWatcher* self = nullptr;
  int calls = 0;
  FolderWatcher watcher(FolderWatcher::Parts{watch_, clock_,
                                             [&] {
                                               if (++calls == 1) self->TakePath("C:\\other\\x.hex");
                                             },
                                             {}});
  self = &watcher;
  watcher.TakePath("C:\\fw\\blink.hex");
  watcher.OnArmed(1, 100);
  watcher.OnBatch(1, Batch({{3, u"blink.hex"}, {3, u"blink.hex"}}), 100);
  EXPECT_EQ(calls, 1);
}

TEST_F(FolderWatcherTest, AnOverflowedBatchIsARewriteWhenTheFilesStampMoved) {
  Watching("C:\\fw\\blink.hex", 100);
  watcher_.OnBatch(id(), {}, 100);
  EXPECT_EQ(rewrites_, 0) << "the stamp is as when the watch was armed";
  watcher_.OnBatch(id(), {}, 200);
  EXPECT_EQ(rewrites_, 1);
  watcher_.OnBatch(id(), {}, 200);
  EXPECT_EQ(rewrites_, 1) << "once per change";
  watcher_.OnBatch(id(), {}, std::nullopt);
  EXPECT_EQ(rewrites_, 1) << "a file that is gone is no rewrite";
}

// The course of a folder that is missing, comes, goes: what the watch is asked for, what the
// note says, and which HEX file counts as rewritten.
TEST_F(FolderWatcherTest, AMissingFolderIsWaitedForAndWatchedAgainOnceItIsMade) {
  watcher_.TakePath("C:\\fw\\build\\blink.hex");
  watcher_.OnLost(1, {WatchLossKind::kMissing, "The system cannot find the path specified."});
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWaiting);
  EXPECT_EQ(notes_, std::vector<std::string>{"Файл не отслеживается: нет папки C:\\fw\\build\\"});

  watcher_.OnFolderStirred(2);  // something made in the folder above, not this one yet
  watcher_.OnLost(3, {WatchLossKind::kMissing, ""});
  watcher_.OnFolderStirred(4);
  EXPECT_EQ(watch_.log, (std::vector<std::string>{"restart 1 C:\\fw\\build\\ blink.hex", "wait 2 C:\\fw\\build\\",
                                                  "restart 3 C:\\fw\\build\\ blink.hex", "wait 4 C:\\fw\\build\\",
                                                  "restart 5 C:\\fw\\build\\ blink.hex"}));
  watcher_.OnArmed(5, std::nullopt);  // the folder, still empty
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWatching);
  EXPECT_EQ(notes_.back(), "") << "the note goes with the watch back";
  EXPECT_EQ(notes_.size(), 2u) << "an unchanged note is not set again";
  EXPECT_EQ(rewrites_, 0);
  watcher_.OnBatch(5, Batch({{1, u"blink.hex"}}), 300);
  EXPECT_EQ(rewrites_, 1) << "the build writes the file into the new folder";
}

TEST_F(FolderWatcherTest, AHexFileThatCameWhileTheFolderWasNotWatchedCountsAsARewrite) {
  const struct {
    const char* name;
    std::optional<std::uint64_t> before;  // the stamp when first watched; none: no folder then
    std::optional<std::uint64_t> after;   // the stamp when watched again
    int rewrites;
  } cases[] = {
      {"the folder made after the start, the file with it", std::nullopt, 300, 1},
      {"a clean build: deleted, made anew, written", 100, 300, 1},
      {"deleted and made anew, not written yet", 100, std::nullopt, 0},
      {"made anew with the same file", 100, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rewrites_ = 0;
    watcher_.TakePath("C:\\fw\\build\\blink.hex");
    if (c.before) {
      watcher_.OnArmed(id(), c.before);
      watcher_.OnLost(id(), {WatchLossKind::kMissing, ""});
    } else {
      watcher_.OnLost(id(), {WatchLossKind::kMissing, ""});
    }
    watcher_.OnFolderStirred(id());
    watcher_.OnArmed(id(), c.after);
    EXPECT_EQ(rewrites_, c.rewrites);
    EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWatching);
  }
  rewrites_ = 0;
  Watching("C:\\fw\\blink.hex", 100);
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.OnArmed(id(), 300);
  EXPECT_EQ(rewrites_, 0) << "a new path is no rewrite, whatever its file's stamp";
}

TEST_F(FolderWatcherTest, FoldersThatNoNotificationCanBringBackAreTriedAgainSlowly) {
  watcher_.TakePath("\\\\server\\share\\fw\\blink.hex");
  watcher_.OnLost(1, {WatchLossKind::kMissing, "The network path was not found."});
  watcher_.OnWaitFailed(2);  // nothing above the share to watch
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kRetrying);
  clock_.Advance(FolderWatchTimings::kRetryMs - 1);
  EXPECT_EQ(watch_.log.back(), "stop");
  clock_.Advance(1);
  EXPECT_EQ(watch_.log.back(), "restart 3 \\\\server\\share\\fw\\ blink.hex");

  watcher_.OnLost(3, {WatchLossKind::kOther, "Access is denied."});
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: \\\\server\\share\\fw\\ (Access is denied.)");
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kRetrying) << "a folder that is there but cannot be opened";
  watcher_.TakePath("C:\\fw\\blink.hex");
  clock_.Advance(10 * FolderWatchTimings::kRetryMs);
  EXPECT_EQ(watch_.log.back(), "restart 4 C:\\fw\\ blink.hex") << "a new path ends the tries";
  EXPECT_EQ(notes_.back(), "");
}

TEST_F(FolderWatcherTest, AFailedReadIsReArmedAtOnceButAReadThatKeepsFailingWaitsForTheTimer) {
  Watching("C:\\fw\\blink.hex");
  watcher_.OnLost(id(), {WatchLossKind::kReadFailed, "aborted"});
  EXPECT_EQ(watch_.log, std::vector<std::string>{"restart 2 C:\\fw\\ blink.hex"});
  EXPECT_TRUE(notes_.empty()) << "no note for a read that is re-armed at once";
  watcher_.OnArmed(2, 100);
  watcher_.OnLost(2, {WatchLossKind::kReadFailed, "aborted"});
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kRetrying) << "no batch since the last re-arm";
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: C:\\fw\\ (aborted)");
  clock_.Advance(FolderWatchTimings::kRetryMs);
  watcher_.OnArmed(3, 100);
  watcher_.OnBatch(3, Batch({{3, u"other.hex"}}), 100);
  watcher_.OnLost(3, {WatchLossKind::kReadFailed, "aborted"});
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kArming) << "a batch came between: at once again";
}

TEST_F(FolderWatcherTest, AThousandPathChangesWithTheFolderComingAndGoingEndInTheLastPathsCourse) {
  for (int i = 0; i < 1000; ++i) {
    watcher_.TakePath(i % 2 ? "C:\\fw\\build\\blink.hex" : "C:\\fw\\blink.hex");
    if (i % 3 == 0) watcher_.OnLost(id(), {WatchLossKind::kMissing, ""});
    if (i % 5 == 0) watcher_.OnWaitFailed(id());
    clock_.Advance(FolderWatchTimings::kRetryMs);  // a retry timer of this path fires here
  }
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWaiting);  // 999: the folder of "build" missing
  EXPECT_EQ(watch_.log.back(), "wait " + std::to_string(id()) + " C:\\fw\\build\\");
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: нет папки C:\\fw\\build\\");
  const std::size_t entries = watch_.log.size();
  watcher_.Stop();
  clock_.Advance(10 * FolderWatchTimings::kRetryMs);
  EXPECT_EQ(watch_.log.size(), entries + 1);
  EXPECT_EQ(watch_.log.back(), "stop") << "nothing is tried after the stop";
}

class RecordingStatus : public FlashStatusSink {
 public:
  void ShowStatus(int index) override { shown.push_back(index); }
  void ShowFailure(std::string_view) override {}
  void ShowProgress(const FlashProgress&) override {}
  void SetNote(StatusNote, std::string_view) override {}
  std::vector<int> shown;
};

class AutoFlashTest : public ::testing::Test {
 protected:
  void RewriteAt(std::uint64_t ms) {
    clock_.Advance(ms - clock_.now());
    auto_flash_.OnHexRewritten();
  }
  testing::FakeClock clock_;
  testing::FakeSettingsStore store_;
  RecordingStatus status_;
  std::vector<std::uint64_t> runs_;
  std::vector<std::string> buttons_;
  AutoFlash auto_flash_{AutoFlash::Parts{
      clock_, store_, status_, [this] { runs_.push_back(clock_.now()); },
      [this](bool v) { buttons_.push_back(std::string("auto ") + (v ? "1" : "0")); },
      [this](bool v) { buttons_.push_back(std::string("manual ") + (v ? "1" : "0")); }}};
};

TEST_F(AutoFlashTest, TheDelayStartsAtTheFirstRewriteAndIsNeitherRestartedNorExtended) {
  auto_flash_.ApplyAutoMode(TData(1));
  for (std::uint64_t t : {0, 500, 1900, 2100}) RewriteAt(t);
  clock_.Advance(10000);
  EXPECT_EQ(runs_, (std::vector<std::uint64_t>{2000, 4100}));
  EXPECT_EQ(status_.shown, (std::vector<int>{1, 1, 1, 1})) << "every rewrite shows the change";
}

TEST_F(AutoFlashTest, TheModeInForceWhenTheDelayEndsDecides) {
  auto_flash_.ApplyAutoMode(TData(0));
  RewriteAt(0);
  clock_.Advance(1000);
  auto_flash_.PickAutoMode(1);  // to auto-flash within the delay
  clock_.Advance(1000);
  RewriteAt(3000);
  clock_.Advance(1000);
  auto_flash_.PickAutoMode(0);  // back to manual within the delay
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
  auto_flash_.PickAutoMode(0);
  EXPECT_EQ(buttons_, (std::vector<std::string>{"auto 0", "manual 1"}));
}

}  // namespace
}  // namespace tamrik
