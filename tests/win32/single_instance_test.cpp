// One tool per folder: the mark's name names the folder however its path is written, and a
// mark this copy may not open still counts as a copy running there.
#include "app/single_instance_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pump.h"
#include "unix_shell.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"
#include "temp_folder.h"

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

}  // namespace
}  // namespace tamrik::win32
