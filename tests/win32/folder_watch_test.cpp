// The folder watch on real folders: what the system reports reaches the watcher on the
// window thread, and restarts leave no thread or handle behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "flash/folder_watcher_win32.h"
#include "process_counts.h"
#include "pump.h"
#include "unix_shell.h"
#include "ui/main_window_win32.h"
#include "win32/messages_win32.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

namespace fs = std::filesystem;
using testing::PumpFor;
using testing::PumpUntil;
using testing::RunUnixShell;
using testing::ShellQuoted;
using testing::UnixPath;

fs::path NewFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  fs::path p = fs::path(temp) / (L"tamrik_watch_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void Append(const fs::path& file) { std::ofstream(file, std::ios::app | std::ios::binary) << "x"; }

class FolderWatchTest : public ::testing::Test {
 protected:
  using State = FolderWatcher::State;

  FolderWatchTest() {
    for (const UINT msg : kFolderWatchMessages) {
      window_.Route(msg, [this, msg](WPARAM wp, LPARAM lp) { DeliverFolderWatchMessage(watcher_, msg, wp, lp); });
    }
  }
  ~FolderWatchTest() override { watch_.Stop(); }

  bool StateBecomes(State state, DWORD timeout_ms = 5000) {
    return PumpUntil([&] { return watcher_.state() == state; }, timeout_ms);
  }
  // The path taken and its watch in place.
  void Watch(const fs::path& file) {
    watcher_.TakePath(Narrow(file.wstring()));
    ASSERT_TRUE(StateBecomes(State::kWatching)) << "the watch of " << file << " is in place";
  }
  // Rewrites seen after the action, given time to arrive.
  int SeenAfter(const std::function<void()>& action, int expected) {
    const int before = rewrites_;
    action();
    PumpUntil([&] { return rewrites_ - before >= expected; }, 5000);
    PumpFor(200);  // and nothing more comes
    return rewrites_ - before;
  }

  MainWindow window_;
  SystemPathCase path_case_;
  DirectoryChangesWin32 watch_{window_.hwnd()};
  int rewrites_ = 0;
  std::vector<std::string> notes_;
  FolderWatcher watcher_{FolderWatcher::Parts{watch_, window_.timers(), path_case_, [this] { ++rewrites_; },
                                              [this](std::string_view note) { notes_.emplace_back(note); }}};
};

TEST_F(FolderWatchTest, WritesToTheHexFileAreSeenAndOtherFilesAreNot) {
  const fs::path dir = NewFolder(L"writes");
  const fs::path hex = dir / L"fw.hex";
  Append(hex);
  fs::create_directories(dir / L"sub");
  Watch(hex);
  EXPECT_GE(SeenAfter([&] { Append(hex); }, 1), 1);
  EXPECT_EQ(SeenAfter([&] { Append(dir / L"other.hex"); }, 0), 0);
  EXPECT_EQ(SeenAfter([&] { Append(dir / L"sub" / L"fw.hex"); }, 0), 0) << "subfolders are not watched";
  fs::remove_all(dir);
}

// Windows names ignore letter case: a path typed in another case names the file the build writes.
TEST_F(FolderWatchTest, APathTypedInOtherLetterCaseMatchesTheFileTheBuildWrites) {
  const struct {
    const wchar_t* on_disk;
    const wchar_t* typed;
  } cases[] = {
      {L"blink.hex", L"Blink.HEX"},
      {L"мигалка.hex", L"МИГАЛКА.Hex"},
      {L"Firmware.HEX", L"firmware.hex"},
  };
  const fs::path dir = NewFolder(L"case");
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.typed));
    Append(dir / c.on_disk);
    Watch(dir / c.typed);
    EXPECT_EQ(SeenAfter([&] { Append(dir / c.on_disk); }, 1), 1);
  }
  fs::remove_all(dir);
}

TEST_F(FolderWatchTest, AFileWrittenAnewOrRenamedIntoPlaceIsARewrite) {
  const fs::path dir = NewFolder(L"builds");
  const fs::path hex = dir / L"fw.hex";
  Append(hex);
  Watch(hex);
  EXPECT_GE(SeenAfter(
                [&] {
                  Append(dir / L"fw.hex.tmp");
                  fs::rename(dir / L"fw.hex.tmp", hex);  // replaces the old file
                },
                1),
            1);
  EXPECT_GE(SeenAfter(
                [&] {
                  fs::remove(hex);
                  std::ofstream(hex, std::ios::binary) << ":00000001FF\n";
                },
                1),
            1);
  EXPECT_EQ(SeenAfter([&] { fs::remove(hex); }, 0), 0) << "a deletion alone is no rebuild";
  fs::remove_all(dir);
}

TEST_F(FolderWatchTest, CyrillicAndChineseNamesAreWatched) {
  const fs::path dir = NewFolder(L"\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0438");
  for (const wchar_t* name : {L"\u043c\u0438\u0433\u0430\u043b\u043a\u0430.hex", L"\u95ea\u70c1.hex"}) {
    const fs::path hex = dir / name;
    Append(hex);
    Watch(hex);
    EXPECT_GE(SeenAfter([&] { Append(hex); }, 1), 1);
  }
  fs::remove_all(dir);
}

TEST_F(FolderWatchTest, ALinuxProgramWritingIntoTheFolderIsSeen) {
  const fs::path dir = NewFolder(L"linux");
  const fs::path hex = dir / L"fw.hex";
  Append(hex);
  if (UnixPath(hex).empty()) GTEST_SKIP() << "not under Wine";
  Watch(hex);
  EXPECT_GE(SeenAfter([&] { ASSERT_TRUE(RunUnixShell("echo x >> " + ShellQuoted(hex))); }, 1), 1);
  watcher_.Stop();
  fs::remove_all(dir);
}

// A clean build: the output folder deleted with everything in it, made anew, the HEX file
// written into it, twenty times. Every round is seen, and the watch never keeps the folder
// from being deleted or made anew.
TEST_F(FolderWatchTest, AFolderDeletedAndMadeAnewIsWatchedAgainEveryTime) {
  const fs::path dir = NewFolder(L"clean");
  const fs::path build = dir / L"build";
  const fs::path hex = build / L"fw.hex";
  fs::create_directories(build);
  Append(hex);
  Watch(hex);
  const std::string b = ShellQuoted(build);
  ASSERT_NE(b, "''") << "Linux paths under Wine";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // A build run from Linux: the folder really goes and a new one comes at once. (A Windows
    // program's deletion leaves the folder "delete pending" while the watch holds it: Windows
    // then ends the watch's read with an error, Wine says nothing and keeps the folder.)
    EXPECT_GE(SeenAfter([&] { ASSERT_TRUE(RunUnixShell("rm -rf " + b + " && mkdir " + b + " && echo x > " + b +
                                                        "/fw.hex")); },
                        1),
              1);
    EXPECT_TRUE(StateBecomes(State::kWatching));
  }
  watcher_.Stop();
  fs::remove_all(dir);
}

// The course of a folder that is not there: the note says so while it lasts; the levels made
// one by one bring the watch back, and the HEX file written there is a rewrite.
TEST_F(FolderWatchTest, AFolderMadeLevelByLevelAfterThePathIsWatchedOnceItIsThere) {
  const fs::path dir = NewFolder(L"levels");
  const fs::path deepest = dir / L"a" / L"b" / L"c";
  const fs::path hex = deepest / L"fw.hex";
  watcher_.TakePath(Narrow(hex.wstring()));
  ASSERT_TRUE(StateBecomes(State::kWaiting));
  ASSERT_FALSE(notes_.empty());
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: нет папки " + Narrow(deepest.wstring()) + "\\");
  for (const fs::path& level : {dir / L"a", dir / L"a" / L"b", deepest}) {
    fs::create_directory(level);
    PumpFor(100);
  }
  ASSERT_TRUE(StateBecomes(State::kWatching));
  EXPECT_EQ(notes_.back(), "") << "the note goes";
  const int before = rewrites_;
  Append(hex);
  EXPECT_TRUE(PumpUntil([&] { return rewrites_ > before; }, 5000));

  ASSERT_TRUE(RunUnixShell("rm -rf " + ShellQuoted(dir / L"a")));  // deleted and not made again
  ASSERT_TRUE(StateBecomes(State::kWaiting));
  EXPECT_EQ(notes_.back(), "Файл не отслеживается: нет папки " + Narrow(deepest.wstring()) + "\\");
  watcher_.Stop();
  fs::remove_all(dir);
}

TEST_F(FolderWatchTest, AFolderReplacedByAFileIsWaitedForUntilItIsAFolderAgain) {
  const fs::path dir = NewFolder(L"replaced");
  const fs::path build = dir / L"build";
  const fs::path hex = build / L"fw.hex";
  fs::create_directories(build);
  Watch(hex);
  const std::string b = ShellQuoted(build);
  ASSERT_TRUE(RunUnixShell("rm -rf " + b + " && echo x > " + b));  // a file of the folder's name
  ASSERT_TRUE(StateBecomes(State::kWaiting));
  EXPECT_EQ(SeenAfter([&] { Append(dir / L"other"); }, 0), 0);
  EXPECT_GE(SeenAfter([&] { ASSERT_TRUE(RunUnixShell("rm " + b + " && mkdir " + b + " && echo x > " + b + "/fw.hex")); },
                      1),
            1);
  watcher_.Stop();
  fs::remove_all(dir);
}

TEST_F(FolderWatchTest, APathOnADriveThatIsNotThereIsTriedAgainByTheTimer) {
  std::wstring drive;
  for (wchar_t letter = L'Q'; letter <= L'Y' && drive.empty(); ++letter) {
    const std::wstring root = std::wstring(1, letter) + L":\\";
    if (::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) drive = root;
  }
  ASSERT_FALSE(drive.empty());
  watcher_.TakePath(Narrow(drive) + "fw\\fw.hex");
  EXPECT_TRUE(StateBecomes(State::kRetrying)) << "no folder above it to wait on";
  EXPECT_NE(watcher_.note(), "");
}

TEST_F(FolderWatchTest, AThousandRestartsLeaveNoThreadOrHandleBehind) {
  const fs::path dir = NewFolder(L"restarts");
  const fs::path hex = dir / L"fw.hex";
  Append(hex);
  const DWORD pid = ::GetCurrentProcessId();
  Watch(hex);
  watch_.Stop();
  PumpFor(100);
  const int threads = testing::ThreadCount(pid);
  const int handles = testing::HandleCount(pid);
  // Paths whose folder is there, missing, or comes and goes meanwhile.
  const fs::path coming = dir / L"coming";
  for (int i = 0; i < 1000; ++i) {
    const fs::path path = i % 3 == 0 ? hex : i % 3 == 1 ? dir / L"missing" / L"x.hex" : coming / L"x.hex";
    watcher_.TakePath(Narrow(path.wstring()));
    if (i % 7 == 0) fs::create_directory(coming);
    if (i % 7 == 3) fs::remove_all(coming);
    if (i % 50 == 0) PumpFor(5);  // and the reports meanwhile are taken
  }
  watcher_.Stop();
  PumpFor(500);  // the reports posted meanwhile are taken
  EXPECT_EQ(testing::ThreadCount(pid), threads);
  EXPECT_LE(testing::HandleCount(pid), handles + 2) << "at most a handle the system caches";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tamrik::win32
