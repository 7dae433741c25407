// The folder watch on real folders: what the system reports reaches the watcher on the
// window thread, and restarts leave no thread or handle behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pump.h"
#include "support/process_counts.h"
#include "support/unix_shell.h"
#include "temp_folder.h"
#include "ui/main_window_win32.h"
#include "watch/folder_watcher_win32.h"
#include "win32/messages_win32.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

namespace fs = std::filesystem;
using testing::NewTempFolder;
using testing::PumpFor;
using testing::PumpUntil;
using testing::RunUnixShell;
using testing::ShellQuoted;
using testing::UnixPath;

void Append(const fs::path& file) { std::ofstream(file, std::ios::app | std::ios::binary) << "x"; }

class FolderWatchTest : public ::testing::Test {
 protected:
  using State = FolderWatcher::State;

  FolderWatchTest() {
    RouteFolderWatch(window_.routes(), watcher_);
    window_.routes().Route<kFolderBatch>([this](WPARAM wp, const FolderBatch& batch) {
      CountMarkers(batch);
      DeliverFolderBatch(watcher_, wp, batch);
    });
  }
  ~FolderWatchTest() override { watch_.Stop(); }

  bool StateBecomes(State state, DWORD timeout_ms = 5000) {
    return PumpUntil([&] { return watcher_.state() == state; }, timeout_ms);
  }
  // The path taken and its watch in place.
  void Watch(const fs::path& file) {
    watcher_.TakePath(Narrow(file.wstring()));
    watched_folder_ = file.parent_path();
    ASSERT_TRUE(StateBecomes(State::kWatching)) << "the watch of " << file << " is in place";
  }
  // Whether the action brings a rewrite.
  bool RewriteSeenAfter(const std::function<void()>& action) {
    const int before = rewrites_;
    action();
    return PumpUntil([&] { return rewrites_ > before; }, 5000);
  }
  // The rewrites the action brings. The system reports a folder's changes in order: a marker
  // file written into the watched folder after the action is reported after all the action
  // caused, so once the marker's record has been handled nothing of the action is on its way.
  int RewritesAfter(const std::function<void()>& action) {
    const int before = rewrites_;
    const int markers = markers_;
    action();
    Append(watched_folder_ / kMarker);
    EXPECT_TRUE(PumpUntil([&] { return markers_ > markers; }, 5000)) << "the marker's record came";
    return rewrites_ - before;
  }
  void CountMarkers(const FolderBatch& batch) {
    WalkChangeRecords(batch.records, [this](const ChangeRecord& r) {
      if (r.name == Narrow(kMarker)) ++markers_;
      return true;
    });
  }

  static constexpr const wchar_t* kMarker = L"marker.txt";
  MainWindow window_{Texts(Language::kRussian)};
  SystemPathCase path_case_;
  DirectoryChangesWin32 watch_{window_.hwnd()};
  int rewrites_ = 0;
  int markers_ = 0;
  fs::path watched_folder_;
  std::vector<std::string> notes_;
  FolderWatcher watcher_{FolderWatcher::Parts{watch_, window_.timers(), path_case_, [this] { ++rewrites_; },
                                              [this](std::string_view note) { notes_.emplace_back(note); }, {}}, Texts(Language::kRussian)};
};

// What a change in the watched folder counts as: a rewrite of the HEX file, or nothing.
TEST_F(FolderWatchTest, WritesOfTheHexFileAreRewritesAndOtherChangesAreNot) {
  const fs::path dir = NewTempFolder(L"watch", L"\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0438");  // "прошивки"
  fs::create_directories(dir / L"sub");
  const struct {
    const char* name;
    const wchar_t* file;   // the file on the disk
    const wchar_t* typed;  // its name as the path gives it
    std::function<void(const fs::path& file)> change;
    bool rewrite;
  } cases[] = {
      {"a write", L"fw.hex", L"fw.hex", [](const fs::path& f) { Append(f); }, true},
      {"a write to another file", L"fw.hex", L"fw.hex", [&](const fs::path&) { Append(dir / L"other.hex"); },
       false},
      {"a write to the same name in a subfolder (not watched)", L"fw.hex", L"fw.hex",
       [&](const fs::path&) { Append(dir / L"sub" / L"fw.hex"); }, false},
      {"renamed into place", L"fw.hex", L"fw.hex",
       [](const fs::path& f) {
         Append(f.wstring() + L".tmp");
         fs::rename(f.wstring() + L".tmp", f);  // replaces the old file
       },
       true},
      {"written anew", L"fw.hex", L"fw.hex",
       [](const fs::path& f) {
         fs::remove(f);
         std::ofstream(f, std::ios::binary) << ":00000001FF\n";
       },
       true},
      {"deleted (no rebuild)", L"fw.hex", L"fw.hex", [](const fs::path& f) { fs::remove(f); }, false},
      // Windows names ignore letter case: a path typed in another case names the file the build
      // writes.
      {"a path typed in other letter case", L"fw.hex", L"FW.hex", [](const fs::path& f) { Append(f); }, true},
      {"a path typed in upper case", L"Blink.hex", L"BLINK.HEX", [](const fs::path& f) { Append(f); }, true},
      {"a file written in other letter case", L"Firmware.HEX", L"firmware.hex", [](const fs::path& f) { Append(f); },
       true},
      {"a Cyrillic path typed in other letter case", L"\u043c\u0438\u0433\u0430\u043b\u043a\u0430.hex",
       L"\u041c\u0418\u0413\u0410\u041b\u041a\u0410.Hex", [](const fs::path& f) { Append(f); }, true},
      {"a Cyrillic name", L"\u043c\u0438\u0433\u0430\u043b\u043a\u0430.hex",
       L"\u043c\u0438\u0433\u0430\u043b\u043a\u0430.hex", [](const fs::path& f) { Append(f); }, true},
      {"a Chinese name", L"\u95ea\u70c1.hex", L"\u95ea\u70c1.hex", [](const fs::path& f) { Append(f); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.file;
    Append(file);
    Watch(dir / c.typed);
    if (c.rewrite) {
      EXPECT_TRUE(RewriteSeenAfter([&] { c.change(file); }));
    } else {
      EXPECT_EQ(RewritesAfter([&] { c.change(file); }), 0);
    }
  }
  watcher_.Stop();  // the folder's handle closed, so the folder can go (Wine refuses it meanwhile)
  fs::remove_all(dir);
}

// The start holds the watch until the window has been shown: nothing is armed meanwhile, and
// the release watches the last path taken.
TEST_F(FolderWatchTest, AHeldWatchBeginsAtItsReleaseOnTheLastPathTaken) {
  const fs::path dir = NewTempFolder(L"watch", L"held");
  Append(dir / L"first.hex");
  Append(dir / L"last.hex");
  watch_.Hold();
  watcher_.TakePath(Narrow((dir / L"first.hex").wstring()));
  watcher_.TakePath(Narrow((dir / L"last.hex").wstring()));
  PumpFor(200);
  EXPECT_EQ(watcher_.state(), State::kArming) << "nothing armed while held";
  watch_.Release();
  ASSERT_TRUE(StateBecomes(State::kWatching));
  watched_folder_ = dir;
  EXPECT_TRUE(RewriteSeenAfter([&] { Append(dir / L"last.hex"); }));
  EXPECT_EQ(RewritesAfter([&] { Append(dir / L"first.hex"); }), 0) << "the path taken before is not watched";
  watcher_.Stop();
  fs::remove_all(dir);
}

TEST_F(FolderWatchTest, ALinuxProgramWritingIntoTheFolderIsSeen) {
  const fs::path dir = NewTempFolder(L"watch", L"linux");
  const fs::path hex = dir / L"fw.hex";
  Append(hex);
  if (UnixPath(hex).empty()) GTEST_SKIP() << "not under Wine";
  Watch(hex);
  EXPECT_TRUE(RewriteSeenAfter([&] { ASSERT_TRUE(RunUnixShell("echo x >> " + ShellQuoted(hex))); }));
  watcher_.Stop();
  fs::remove_all(dir);
}

// A clean build: the output folder deleted with everything in it, made anew, the HEX file
// written into it, twenty times. Every round is seen, and the watch never keeps the folder
// from being deleted or made anew.
TEST_F(FolderWatchTest, AFolderDeletedAndMadeAnewIsWatchedAgainEveryTime) {
  const fs::path dir = NewTempFolder(L"watch", L"clean");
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
    EXPECT_TRUE(RewriteSeenAfter([&] {
      ASSERT_TRUE(RunUnixShell("rm -rf " + b + " && mkdir " + b + " && echo x > " + b + "/fw.hex"));
    }));
    EXPECT_TRUE(StateBecomes(State::kWatching));
  }
  watcher_.Stop();
  fs::remove_all(dir);
}

// The course of a folder that is not there: the note says so while it lasts; the levels made
// one by one bring the watch back, and the HEX file written there is a rewrite.
TEST_F(FolderWatchTest, AFolderMadeLevelByLevelAfterThePathIsWatchedOnceItIsThere) {
  const fs::path dir = NewTempFolder(L"watch", L"levels");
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
  const fs::path dir = NewTempFolder(L"watch", L"replaced");
  const fs::path build = dir / L"build";
  const fs::path hex = build / L"fw.hex";
  fs::create_directories(build);
  Watch(hex);
  const std::string b = ShellQuoted(build);
  ASSERT_TRUE(RunUnixShell("rm -rf " + b + " && echo x > " + b));  // a file of the folder's name
  ASSERT_TRUE(StateBecomes(State::kWaiting));
  // A file made in the folder above is no rewrite. A folder made there after it stirs the
  // wait, which tries the folder again and waits once more: by then the file's notice, had
  // there been one, has been handled. (The wait opens the folder on its own thread: folders
  // are made until one stirs it.)
  const int before = rewrites_;
  const std::uint32_t waiting = watcher_.watch_id();
  Append(dir / L"other");
  const auto stirred = [&] { return watcher_.watch_id() != waiting && watcher_.state() == State::kWaiting; };
  for (int i = 0; i < 50 && !stirred(); ++i) {
    fs::create_directory(dir / (L"stir" + std::to_wstring(i)));
    PumpUntil(stirred, 200);
  }
  ASSERT_TRUE(stirred());
  EXPECT_EQ(rewrites_, before);
  EXPECT_TRUE(RewriteSeenAfter(
      [&] { ASSERT_TRUE(RunUnixShell("rm " + b + " && mkdir " + b + " && echo x > " + b + "/fw.hex")); }));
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
  const fs::path dir = NewTempFolder(L"watch", L"restarts");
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
