/*
 * Exercises FolderWatcher without a real folder: a test plays the directory backend by calling
 * OnArmed, OnBatch, OnLost and the other reports with a watch id, then checks what the watcher
 * asked for or told. Requests land as text in the log of FakeChanges, rewrites in a counter and
 * notes in a list. Restart and wait requests share one run of ids that starts at 1 and grows by
 * one, while a stop takes none, so tests with literal ids depend on the exact calls before them.
 * Timers fire when a test advances the fake clock.
 */
#include "watch/folder_watcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "doubles/ascii_path_case.h"
#include "doubles/change_batch.h"
#include "doubles/fake_clock.h"

namespace tamrik {
namespace {

using testing::Batch;

class FakeChanges : public DirectoryChanges {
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
    // TakePath gives the watch a new id, so the id is read after it; a report with the earlier id
    // would be dropped as stale.
    watcher_.OnArmed(watcher_.watch_id(), stamp);
    // Removes the restart, and the stop before it if a watch was already running, so a test sees
    // just the requests it causes itself.
    changes_.log.clear();
  }
  std::uint32_t id() const { return watcher_.watch_id(); }

  testing::FakeClock clock_;
  testing::AsciiPathCase path_case_;
  FakeChanges changes_;
  int rewrites_ = 0;
  std::vector<std::string> notes_;
  // Has to stay the last member: members are built in declaration order and destroyed in reverse,
  // so the doubles and the counters its callbacks write to exist before it and outlive it. The
  // empty last part is the callback for a changed path, which one test below supplies to a watcher
  // of its own.
  FolderWatcher watcher_{FolderWatcher::Parts{changes_, clock_, path_case_, [this] { ++rewrites_; },
                                              [this](std::string_view note) { notes_.emplace_back(note); }, {}},
                        Texts(Language::kRussian)};
};

TEST_F(FolderWatcherTest, EveryPathRestartsTheWatchOnItsFolder) {
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.TakePath("");
  watcher_.TakePath("C:/fw/build\\blink.hex");
  watcher_.TakePath("blink.hex");
  // The first path has nothing to stop; each later one stops the old watch before the next
  // restart. A path without a folder, the empty one included, gives the folder "\", and forward
  // slashes are turned into backslashes.
  EXPECT_EQ(changes_.log, (std::vector<std::string>{"restart 1 C:\\fw\\ blink.hex", "stop", "restart 2 \\ ", "stop",
                                                  "restart 3 C:\\fw\\build\\ blink.hex", "stop",
                                                  "restart 4 \\ blink.hex"}));
  EXPECT_EQ(watcher_.hex_name(), "blink.hex");
  // No OnArmed has answered the last restart, so the watch is still being set up.
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kArming);
}

TEST_F(FolderWatcherTest, APathThatNamesAnotherFileIsToldAndTheSameFileInOtherWordsIsNot) {
  int changes = 0;
  FolderWatcher watcher(FolderWatcher::Parts{changes_, clock_, path_case_, [] {}, {}, [&] { ++changes; }}, Texts(Language::kRussian));
  // The rows run in order on one watcher, so each count is relative to the row above. That is why
  // blink.hex counts again after blink.he, although it was taken earlier.
  const struct {
    const char* path;
    int changes;
  } cases[] = {
      {"C:\\fw\\blink.hex", 1},  // the first path
      {"C:\\fw\\blink.hex", 0},  // the same file dropped again
      {"C:\\FW\\Blink.HEX", 0},
      {"C:/fw/blink.hex", 0},
      {"C:\\fw\\blink.he", 1},  // typed on
      {"C:\\fw\\blink.hex", 1},
      {"D:\\fw\\blink.hex", 1},
      {"", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    changes = 0;
    watcher.TakePath(c.path);
    EXPECT_EQ(changes, c.changes);
  }
  changes = 0;
  // A typed path goes in two steps: the change is told and the old watch ended at once, and the
  // new watch starts when the typing pause has run out. Advancing by exactly the pause is enough.
  watcher.TakeTypedPath("E:\\x.hex");
  EXPECT_EQ(changes, 1) << "a typed path is told at once, before its watch starts";
  EXPECT_EQ(watcher.state(), FolderWatcher::State::kIdle) << "the old file's watch has ended";
  clock_.Advance(FolderWatcherTimings::kTypingPauseMs);
  EXPECT_NE(watcher.state(), FolderWatcher::State::kIdle) << "watched once the typing paused";
  EXPECT_EQ(changes, 1) << "and not told again";
}

TEST_F(FolderWatcherTest, WritesCreationsAndRenamesIntoPlaceOfTheNameAreRewrites) {
  Watching("C:\\fw\\blink.hex");
  const struct {
    std::uint32_t action;
    std::u16string name;
    bool rewrite;
  } cases[] = {
      {3, u"blink.hex", true},   {1, u"blink.hex", true},  {5, u"blink.hex", true},
      {2, u"blink.hex", false},  {4, u"blink.hex", false}, {3, u"Blink.hex", true},
      {3, u"blink.hex.tmp", false}, {3, u"other.hex", false}, {0, u"blink.hex", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    rewrites_ = 0;
    // The stamp stays at the armed value of 100, so the records alone decide. With the watched
    // name, actions 1, 3 and 5 count and 0, 2 and 4 do not; with another name even action 3 does
    // not count.
    watcher_.OnBatch(id(), Batch({{c.action, c.name}}), 100);
    EXPECT_EQ(rewrites_, c.rewrite ? 1 : 0);
  }
}

// Windows names ignore letter case, and a record may carry the file's short (8.3) name.
TEST_F(FolderWatcherTest, NamesMatchAsTheFileSystemComparesThemWhateverTheirCaseOrByTheShortName) {
  const struct {
    const char* path;
    std::u16string record;
    const char* short_name;  // as the watch saw it
    bool rewrite;
  } cases[] = {
      {"C:\\fw\\Blink.HEX", u"blink.hex", "BLINK.HEX", true},
      {"C:\\fw\\blink.hex", u"BLINK.HEX", "BLINK.HEX", true},
      {"C:\\fw\\firmware_release.hex", u"FIRMWA~1.HEX", "FIRMWA~1.HEX", true},
      {"C:\\fw\\firmware_release.hex", u"firmwa~1.hex", "FIRMWA~1.HEX", true},
      {"C:\\fw\\Firmware_Release.HEX", u"firmware_release.hex", "", true},
      {"C:\\fw\\firmware_release.hex", u"FIRMWA~2.HEX", "FIRMWA~1.HEX", false},
      {"C:\\fw\\firmware_release.hex", u"FIRMWA~1.HEX", "", false},
      {"C:\\fw\\blink.hex", u"blink.hex.tmp", "BLINK.HEX", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    watcher_.TakePath(c.path);
    // The short name is passed both on arming and with the batch. A record matches by either name:
    // FIRMWA~1.HEX counts while the short name is known, but not when it is empty, and
    // FIRMWA~2.HEX belongs to another file.
    watcher_.OnArmed(id(), 100, c.short_name);
    rewrites_ = 0;
    watcher_.OnBatch(id(), Batch({{3, c.record}}), 100, c.short_name);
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
  // Two of the three records name the file, and each gives a rewrite of its own: records of one
  // batch are not merged.
  watcher_.OnBatch(first, Batch({{3, u"blink.hex"}, {3, u"x.hex"}, {3, u"blink.hex"}}), 100);
  EXPECT_EQ(rewrites_, 2);
  // Taking the same path again still starts a watch with a new id, which makes the id in `first`
  // stale for the three reports below.
  Watching("C:\\fw\\blink.hex");
  watcher_.OnBatch(first, Batch({{3, u"blink.hex"}}), 100);
  watcher_.OnLost(first, {WatchLossKind::kMissing, ""});
  watcher_.OnFolderStirred(first);
  EXPECT_EQ(rewrites_, 2) << "reports of the stopped watch";
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWatching);
  EXPECT_TRUE(changes_.log.empty());
}

TEST_F(FolderWatcherTest, ANewPathDuringABatchEndsItsWalk) {
  // The callback is made before the watcher exists, so it reaches the watcher through a pointer
  // that is set afterwards.
  FolderWatcher* self = nullptr;
  int calls = 0;
  FolderWatcher watcher(FolderWatcher::Parts{changes_, clock_, path_case_,
                                             [&] {
                                               // Changes the path from inside OnBatch, while the
                                               // second matching record is still to come. That
                                               // record belongs to the old watch; if the walk went
                                               // on, calls would reach 2.
                                               if (++calls == 1) self->TakePath("C:\\other\\x.hex");
                                             },
                                             {}, {}}, Texts(Language::kRussian));
  self = &watcher;
  watcher.TakePath("C:\\fw\\blink.hex");
  watcher.OnArmed(1, 100);
  watcher.OnBatch(1, Batch({{3, u"blink.hex"}, {3, u"blink.hex"}}), 100);
  EXPECT_EQ(calls, 1);
}

TEST_F(FolderWatcherTest, AnOverflowedBatchIsARewriteWhenTheFilesStampMoved) {
  Watching("C:\\fw\\blink.hex", 100);
  // An empty batch stands for an overflow: there are no names to match, so the file's stamp is
  // compared with the last one seen. Here 100 against 100 gives nothing, 200 against 100 gives one
  // rewrite, and 200 against 200 nothing more.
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
  // For a missing folder the note names the folder and leaves out the system's message, unlike the
  // note for other losses.
  EXPECT_EQ(notes_, std::vector<std::string>{"Файл не отслеживается: нет папки C:\\fw\\build\\"});

  watcher_.OnFolderStirred(2);  // something made in the folder above, not this one yet
  // The second loss leads to the same note text, which is why the list ends with two entries: this
  // text and the empty one set on arming.
  watcher_.OnLost(3, {WatchLossKind::kMissing, ""});
  watcher_.OnFolderStirred(4);
  EXPECT_EQ(changes_.log, (std::vector<std::string>{"restart 1 C:\\fw\\build\\ blink.hex", "wait 2 C:\\fw\\build\\",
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
    // Each loss and each stir leads to a new request with a new id, so id() is read afresh for
    // every report.
    watcher_.OnFolderStirred(id());
    watcher_.OnArmed(id(), c.after);
    EXPECT_EQ(rewrites_, c.rewrites);
    EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWatching);
  }
  rewrites_ = 0;
  Watching("C:\\fw\\blink.hex", 100);
  // Even the same path, taken anew, forgets the stamp of 100, so arming with 300 is a first look
  // and not a change.
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.OnArmed(id(), 300);
  EXPECT_EQ(rewrites_, 0) << "a new path is no rewrite, whatever its file's stamp";
}

TEST_F(FolderWatcherTest, FoldersThatNoNotificationCanBringBackAreTriedAgainSlowly) {
  watcher_.TakePath("\\\\server\\share\\fw\\blink.hex");
  watcher_.OnLost(1, {WatchLossKind::kMissing, "The network path was not found."});
  watcher_.OnWaitFailed(2);  // nothing above the share to watch
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kRetrying);
  // One millisecond short of the interval the last request is still the stop; the next millisecond
  // brings the restart.
  clock_.Advance(FolderWatcherTimings::kRetryMs - 1);
  EXPECT_EQ(changes_.log.back(), "stop");
  clock_.Advance(1);
  EXPECT_EQ(changes_.log.back(), "restart 3 \\\\server\\share\\fw\\ blink.hex");

  // A loss other than a missing folder skips the wait for the folder and goes straight to the
  // timer.
  watcher_.OnLost(3, {WatchLossKind::kOther, "Access is denied."});
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: \\\\server\\share\\fw\\ (Access is denied.)");
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kRetrying) << "a folder that is there but cannot be opened";
  watcher_.TakePath("C:\\fw\\blink.hex");
  // Ten intervals would show a timer left over from the old path as a further restart with a
  // higher id.
  clock_.Advance(10 * FolderWatcherTimings::kRetryMs);
  EXPECT_EQ(changes_.log.back(), "restart 4 C:\\fw\\ blink.hex") << "a new path ends the tries";
  EXPECT_EQ(notes_.back(), "");
}

TEST_F(FolderWatcherTest, AFailedReadIsReArmedAtOnceButAReadThatKeepsFailingWaitsForTheTimer) {
  Watching("C:\\fw\\blink.hex");
  watcher_.OnLost(id(), {WatchLossKind::kReadFailed, "aborted"});
  EXPECT_EQ(changes_.log, std::vector<std::string>{"restart 2 C:\\fw\\ blink.hex"});
  EXPECT_TRUE(notes_.empty()) << "no note for a read that is re-armed at once";
  watcher_.OnArmed(2, 100);
  watcher_.OnLost(2, {WatchLossKind::kReadFailed, "aborted"});
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kRetrying) << "no batch since the last re-arm";
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: C:\\fw\\ (aborted)");
  clock_.Advance(FolderWatcherTimings::kRetryMs);
  watcher_.OnArmed(3, 100);
  // The record names another file and is no rewrite, but any batch proves that the read worked,
  // which earns the next failure an immediate restart.
  watcher_.OnBatch(3, Batch({{3, u"other.hex"}}), 100);
  watcher_.OnLost(3, {WatchLossKind::kReadFailed, "aborted"});
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kArming) << "a batch came between: at once again";
}

TEST_F(FolderWatcherTest, AThousandPathChangesWithTheFolderComingAndGoingEndInTheLastPathsCourse) {
  for (int i = 0; i < 1000; ++i) {
    watcher_.TakePath(i % 2 ? "C:\\fw\\build\\blink.hex" : "C:\\fw\\blink.hex");
    if (i % 3 == 0) watcher_.OnLost(id(), {WatchLossKind::kMissing, ""});
    // Multiples of 15 go from waiting to the retry timer. For other multiples of 5 the report
    // arrives although no wait was asked for.
    if (i % 5 == 0) watcher_.OnWaitFailed(id());
    clock_.Advance(FolderWatcherTimings::kRetryMs);  // a retry timer of this path fires here
  }
  // 999 is odd, so it takes the "build" path; it divides by 3, so the folder is lost; it does not
  // divide by 5, so the wait goes on and no retry timer is set.
  EXPECT_EQ(watcher_.state(), FolderWatcher::State::kWaiting);  // 999: the folder of "build" missing
  EXPECT_EQ(changes_.log.back(), "wait " + std::to_string(id()) + " C:\\fw\\build\\");
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: нет папки C:\\fw\\build\\");
  const std::size_t entries = changes_.log.size();
  watcher_.Stop();
  clock_.Advance(10 * FolderWatcherTimings::kRetryMs);
  // Stop adds its own entry and nothing else, even after ten intervals.
  EXPECT_EQ(changes_.log.size(), entries + 1);
  EXPECT_EQ(changes_.log.back(), "stop") << "nothing is tried after the stop";
}

}  // namespace
}  // namespace tamrik
