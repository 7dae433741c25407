// One tool per folder: the mark's name names the folder however its path is written, and a
// mark this copy may not open still counts as a copy running there.
#include "app/single_instance_win32.h"

#include "app/single_instance.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pump.h"
#include "support/unix_shell.h"
#include "temp_folder.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

namespace fs = std::filesystem;
using testing::NewTempFolder;
using testing::RunUnixShell;
using testing::ShellQuoted;

// The Wine prefix's folder, as the serial lab finds it.
std::string PrefixFolder() {
  char buf[1024];
  DWORD n = ::GetEnvironmentVariableA("WINEPREFIX", buf, sizeof buf);
  if (n > 0 && n < sizeof buf) return std::string(buf, n);
  n = ::GetEnvironmentVariableA("HOME", buf, sizeof buf);
  return (n > 0 && n < sizeof buf ? std::string(buf, n) : std::string()) + "/.wine";
}

TEST(FolderInstance, TheSameFolderThroughAnotherLetterCaseOrDriveLetterHasOneMark) {
  const fs::path folder = NewTempFolder(L"instance", L"Uno");
  const fs::path other = NewTempFolder(L"instance", L"Nano");
  const std::wstring path = folder.wstring() + L"\\";
  const std::wstring name = FolderInstanceName(path);
  EXPECT_EQ(FolderInstanceName(UpperPath(path)), name) << "another letter case";
  EXPECT_EQ(FolderInstanceName(folder.wstring()), name) << "without the trailing separator";
  EXPECT_NE(FolderInstanceName(other.wstring() + L"\\"), name) << "another folder";
  // Another drive letter for the same folder, as a mapped drive or subst gives it (under Wine
  // a drive letter is a link in the prefix's dosdevices; Wine keeps what a letter named for a
  // while, so the letter always names one folder).
  const fs::path lettered = fs::path(testing::TempFolder()) / L"tamrik_instance_drive";
  fs::create_directories(lettered);
  const std::string drive = "'" + PrefixFolder() + "/dosdevices/q:'";
  ASSERT_TRUE(RunUnixShell("ln -sfn " + ShellQuoted(lettered) + " " + drive));
  ASSERT_TRUE(testing::PumpUntil([] { return fs::is_directory(L"Q:\\"); }, 5000));
  EXPECT_EQ(FolderInstanceName(L"Q:\\"), FolderInstanceName(lettered.wstring())) << "another drive letter";
  EXPECT_NE(FolderInstanceName(L"Q:\\"), name);
  fs::remove_all(folder);
  fs::remove_all(other);
}

// A mark made under other rights (an elevated copy's, before the mark granted the user's
// copies access) cannot be opened: this copy is still not the first.
TEST(FolderInstance, AMarkThisCopyMayNotOpenStillCountsAsACopyRunning) {
  const fs::path folder = NewTempFolder(L"instance", L"denied");
  const std::wstring path = folder.wstring() + L"\\";
  {
    const FolderInstance mine(path);
    EXPECT_TRUE(mine.first());
    const FolderInstance second(path);
    EXPECT_FALSE(second.first());
  }
  SECURITY_DESCRIPTOR denied{};
  ::InitializeSecurityDescriptor(&denied, SECURITY_DESCRIPTOR_REVISION);
  ::SetSecurityDescriptorDacl(&denied, TRUE, nullptr, FALSE);  // an empty DACL: no access for anyone
  ACL empty{};
  ::InitializeAcl(&empty, sizeof empty, ACL_REVISION);
  ::SetSecurityDescriptorDacl(&denied, TRUE, &empty, FALSE);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &denied, FALSE};
  const HANDLE other = ::CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof(LONG64),
                                            FolderInstanceName(path).c_str());
  ASSERT_NE(other, nullptr);
  const FolderInstance late(path);
  EXPECT_FALSE(late.first());
  ::CloseHandle(other);
  fs::remove_all(folder);
}

// A window standing in for the running copy's: it takes a handed file (TRUE) or not, as its
// user data says.
LRESULT CALLBACK RunningCopyProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_COPYDATA) return ::GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  return ::DefWindowProcW(hwnd, message, w, l);
}

HWND RunningCopyWindow(LONG_PTR takes) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RunningCopyProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TamrikRunningCopyStandIn";
  ::RegisterClassW(&wc);  // fails harmlessly when it is registered already
  HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, takes);
  return window;
}

// A mark this copy may not open, as an elevated copy's could be.
HANDLE DeniedMark(const std::wstring& folder) {
  static SECURITY_DESCRIPTOR denied{};
  static ACL empty{};
  ::InitializeSecurityDescriptor(&denied, SECURITY_DESCRIPTOR_REVISION);
  ::InitializeAcl(&empty, sizeof empty, ACL_REVISION);
  ::SetSecurityDescriptorDacl(&denied, TRUE, &empty, FALSE);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &denied, FALSE};
  return ::CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof(LONG64),
                              FolderInstanceName(folder).c_str());
}

// A later copy given a file: the running copy takes it, or the user is told that it did not
// (an elevated copy refuses the message; a window closing; a mark with no window to reach).
TEST(FolderInstance, AFileTheRunningCopyDidNotTakeIsSaid) {
  const std::string hex = "C:\\прошивки\\blink.hex";
  const struct Case {
    const char* what;
    int running;  // -1: a mark without access, 0: a window that refuses, 1: one that takes
    std::string path;
    bool said;
  } cases[] = {
      {"taken", 1, hex, false},
      {"refused", 0, hex, true},
      {"no window to reach", -1, hex, true},
      {"no file given: nothing to say", -1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = NewTempFolder(L"instance", L"handover");
    const std::wstring path = folder.wstring() + L"\\";
    std::vector<std::string> said;
    {
      HANDLE denied = nullptr;
      std::optional<FolderInstance> first;
      HWND window = nullptr;
      if (c.running < 0) {
        denied = DeniedMark(path);
        ASSERT_NE(denied, nullptr);
      } else {
        first.emplace(path);
        window = RunningCopyWindow(c.running);
        first->Announce(window);
      }
      const FolderInstance later(path);
      ASSERT_FALSE(later.first());
      HandOverToRunningCopy(later, c.path, Texts(Language::kRussian), [&](const std::string& text) { said.push_back(text); });
      if (window != nullptr) ::DestroyWindow(window);
      if (denied != nullptr) ::CloseHandle(denied);
    }
    EXPECT_EQ(said, c.said ? std::vector<std::string>{NotHandedOverText(hex, Texts(Language::kRussian))} : std::vector<std::string>{});
    fs::remove_all(folder);
  }
}

// Without a stand-in, the user sees a message box with the file's path.
TEST(FolderInstance, TheFileNotHandedOverIsSaidInAMessageBox) {
  const fs::path folder = NewTempFolder(L"instance", L"messagebox");
  const std::wstring path = folder.wstring() + L"\\";
  const HANDLE denied = DeniedMark(path);
  ASSERT_NE(denied, nullptr);
  const FolderInstance later(path);
  std::wstring box_text;
  std::thread reader([&] {
    for (int waited = 0; waited < 10000; waited += 20, ::Sleep(20)) {
      HWND box = ::FindWindowW(L"#32770", L"Tamrik Uploader");
      if (box == nullptr) continue;
      ::EnumChildWindows(
          box,
          [](HWND child, LPARAM text) {
            wchar_t buf[512];
            const int n = ::GetWindowTextW(child, buf, 512);
            auto* longest = reinterpret_cast<std::wstring*>(text);
            if (n > static_cast<int>(longest->size())) longest->assign(buf, n);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&box_text));
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      return;
    }
  });
  HandOverToRunningCopy(later, "C:\\fw\\blink.hex", Texts(Language::kRussian));  // returns once the box is closed
  reader.join();
  EXPECT_EQ(box_text, Widen(NotHandedOverText("C:\\fw\\blink.hex", Texts(Language::kRussian))));
  ::CloseHandle(denied);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tamrik::win32
