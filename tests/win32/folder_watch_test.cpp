// The folder watch on real folders: what the system reports reaches the watcher on the
// window thread, and restarts leave no thread or handle behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "flash/folder_watch_win32.h"
#include "process_counts.h"
#include "pump.h"
#include "ui/main_window_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

namespace fs = std::filesystem;
using testing::PumpFor;
using testing::PumpUntil;

// How long a new watch may take to open its folder before a change is sure to be seen.
constexpr DWORD kSettleMs = 300;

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
  FolderWatchTest() {
    window_.Route(kFolderBatch, [this](WPARAM wp, LPARAM lp) {
      watcher_.OnBatch(static_cast<std::uint32_t>(wp), *TakeOwned<std::vector<std::uint8_t>>(lp));
    });
    window_.Route(kWatchFailed, [this](WPARAM wp, LPARAM lp) {
      watcher_.OnWatchFailed(static_cast<std::uint32_t>(wp), *TakeOwned<std::string>(lp));
    });
  }
  ~FolderWatchTest() override { watch_.Stop(); }

  void Watch(const fs::path& file) {
    watcher_.TakePath(Narrow(file.wstring()));
    PumpFor(kSettleMs);
  }
  // Rewrites seen after the action, given time to arrive.
  int SeenAfter(const std::function<void()>& action, int expected) {
    const int before = rewrites_;
    action();
    PumpUntil([&] { return rewrites_ - before >= expected; }, 3000);
    PumpFor(200);  // and nothing more comes
    return rewrites_ - before;
  }

  MainWindow window_;
  FolderWatchWin32 watch_{window_.hwnd()};
  FileStampsWin32 stamps_;
  int rewrites_ = 0;
  FolderWatcher watcher_{watch_, stamps_, [this] { ++rewrites_; }};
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

TEST_F(FolderWatchTest, APathTypedInOtherLetterCaseNeverMatches) {
  const fs::path dir = NewFolder(L"case");
  Append(dir / L"fw.hex");
  Watch(dir / L"FW.hex");
  EXPECT_EQ(SeenAfter([&] { Append(dir / L"fw.hex"); }, 0), 0);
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
  using ToUnix = char*(CDECL*)(const wchar_t*);
  const auto to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) GTEST_SKIP() << "not under Wine";
  const fs::path dir = NewFolder(L"linux");
  const fs::path hex = dir / L"fw.hex";
  Append(hex);
  Watch(hex);
  char* unix_path = to_unix(hex.c_str());
  ASSERT_NE(unix_path, nullptr);
  std::wstring command = L"start /unix /bin/sh -c \"echo x >> '" + Widen(unix_path) + L"'\"";
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  EXPECT_GE(SeenAfter([&] { _wsystem(command.c_str()); }, 1), 1);
  fs::remove_all(dir);
}

TEST_F(FolderWatchTest, AMissingFolderIsSilentUntilThePathIsAppliedAgain) {
  const fs::path dir = NewFolder(L"later");
  fs::remove_all(dir);
  const fs::path hex = dir / L"fw.hex";
  Watch(hex);
  EXPECT_TRUE(PumpUntil([&] { return !watcher_.last_failure().empty(); }, 3000)) << "the failure is kept, not shown";
  fs::create_directories(dir);
  EXPECT_EQ(SeenAfter([&] { Append(hex); }, 0), 0);
  Watch(hex);
  EXPECT_GE(SeenAfter([&] { Append(hex); }, 1), 1);

  fs::remove_all(dir);  // deleted while watched
  PumpFor(300);  // no crash, nothing shown (whether Wine still reports the path afterwards is Wine's)
  const fs::path next = NewFolder(L"next") / L"fw.hex";
  Append(next);
  Watch(next);
  EXPECT_GE(SeenAfter([&] { Append(next); }, 1), 1) << "the next path watches again";
  fs::remove_all(next.parent_path());
  fs::remove_all(dir);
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
  for (int i = 0; i < 1000; ++i) watcher_.TakePath(Narrow((i % 2 ? hex : dir / L"missing" / L"x.hex").wstring()));
  watch_.Stop();
  PumpFor(300);  // the failures and batches posted meanwhile are taken
  EXPECT_EQ(testing::ThreadCount(pid), threads);
  EXPECT_LE(testing::HandleCount(pid), handles + 2) << "at most a handle the system caches";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tamrik::win32
