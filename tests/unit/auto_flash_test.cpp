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
      {"C:\\a/b\\c.hex", "C:\\a/", "b\\c.hex"},  // a "/" anywhere makes it the separator
      {"\\\\server\\share\\x.hex", "\\\\server\\share\\", "x.hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(NamePart(c.path), c.name);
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
  void Restart(std::uint32_t id, const std::string& folder) override {
    log.push_back("restart " + std::to_string(id) + " " + folder);
  }
  void Stop() override { log.push_back("stop"); }
  std::vector<std::string> log;
};

class FakeStamps : public FileStamps {
 public:
  std::optional<std::uint64_t> LastWriteTime(const std::string& path) const override {
    asked.push_back(path);
    return stamp;
  }
  std::optional<std::uint64_t> stamp = 100;
  mutable std::vector<std::string> asked;
};

class FolderWatcherTest : public ::testing::Test {
 protected:
  FakeWatch watch_;
  FakeStamps stamps_;
  int rewrites_ = 0;
  FolderWatcher watcher_{watch_, stamps_, [this] { ++rewrites_; }};
};

TEST_F(FolderWatcherTest, EveryPathRestartsTheWatchOnItsFolder) {
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.TakePath("");
  watcher_.TakePath("C:/fw/blink.hex");
  EXPECT_EQ(watch_.log, (std::vector<std::string>{"restart 1 C:\\fw\\", "stop", "restart 2 \\", "stop",
                                                  "restart 3 C:/fw/\\"}));
  EXPECT_EQ(watcher_.hex_name(), "blink.hex");
}

TEST_F(FolderWatcherTest, WritesCreationsAndRenamesIntoPlaceOfTheExactNameAreRewrites) {
  watcher_.TakePath("C:\\fw\\blink.hex");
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
    watcher_.OnBatch(1, Batch({{c.action, c.name}}));
    EXPECT_EQ(rewrites_, c.rewrite ? 1 : 0);
  }
}

TEST_F(FolderWatcherTest, UnicodeNamesMatchAndAForwardSlashPathMatchesToo) {
  watcher_.TakePath("C:\\прошивки\\мигалка.hex");
  watcher_.OnBatch(1, Batch({{3, u"мигалка.hex"}}));
  watcher_.TakePath("C:/fw/blink.hex");
  watcher_.OnBatch(2, Batch({{3, u"blink.hex"}}));
  EXPECT_EQ(rewrites_, 2);
}

TEST_F(FolderWatcherTest, EveryRecordOfABatchCountsInOrderAndStaleBatchesAreDropped) {
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.OnBatch(1, Batch({{3, u"blink.hex"}, {3, u"x.hex"}, {3, u"blink.hex"}}));
  EXPECT_EQ(rewrites_, 2);
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.OnBatch(1, Batch({{3, u"blink.hex"}}));
  EXPECT_EQ(rewrites_, 2) << "a batch of the stopped watch";
}

TEST_F(FolderWatcherTest, ANewPathDuringABatchEndsItsWalk) {
  FolderWatcher* self = &watcher_;
  int calls = 0;
  FolderWatcher watcher(watch_, stamps_, [&] {
    if (++calls == 1) self->TakePath("C:\\other\\x.hex");
  });
  self = &watcher;
  watcher.TakePath("C:\\fw\\blink.hex");
  watcher.OnBatch(1, Batch({{3, u"blink.hex"}, {3, u"blink.hex"}}));
  EXPECT_EQ(calls, 1);
}

TEST_F(FolderWatcherTest, AnOverflowedBatchIsARewriteWhenTheFilesStampMoved) {
  watcher_.TakePath("C:\\fw\\blink.hex");
  watcher_.OnBatch(1, {});
  EXPECT_EQ(rewrites_, 0) << "the stamp is as at the start of the watch";
  stamps_.stamp = 200;
  watcher_.OnBatch(1, {});
  EXPECT_EQ(rewrites_, 1);
  watcher_.OnBatch(1, {});
  EXPECT_EQ(rewrites_, 1) << "once per change";
  EXPECT_EQ(stamps_.asked.back(), "C:\\fw\\blink.hex");
  stamps_.stamp.reset();
  watcher_.OnBatch(1, {});
  EXPECT_EQ(rewrites_, 1) << "a file that is gone is no rewrite";
}

TEST_F(FolderWatcherTest, AFailedWatchIsKeptForALookAndOnlyForItsOwnId) {
  watcher_.TakePath("C:\\missing\\blink.hex");
  watcher_.OnWatchFailed(1, "3: path not found");
  EXPECT_EQ(watcher_.last_failure(), "3: path not found");
  watcher_.TakePath("C:\\fw\\blink.hex");
  EXPECT_EQ(watcher_.last_failure(), "");
  watcher_.OnWatchFailed(1, "late");
  EXPECT_EQ(watcher_.last_failure(), "");
}

class RecordingStatus : public FlashStatusSink {
 public:
  void ShowStatus(int index) override { shown.push_back(index); }
  void ShowFailure(std::string_view) override {}
  void ShowProgress(const FlashProgress&) override {}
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
