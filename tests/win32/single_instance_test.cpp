// One tool per folder: the mark's name names the folder however its path is written, and a
// mark this copy may not open still counts as a copy running there.
#include "app/single_instance_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "unix_shell.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

namespace fs = std::filesystem;
using testing::RunUnixShell;
using testing::ShellQuoted;

fs::path NewFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  fs::path p = fs::path(temp) / (L"tamrik_instance_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + name);
  fs::create_directories(p);
  return p;
}

TEST(FolderInstance, TheSameFolderThroughAnotherLetterCaseOrDriveLetterHasOneMark) {
  const fs::path folder = NewFolder(L"Uno");
  const fs::path other = NewFolder(L"Nano");
  const std::wstring path = folder.wstring() + L"\\";
  const std::wstring name = FolderInstanceName(path);
  EXPECT_EQ(FolderInstanceName(UpperPath(path)), name) << "another letter case";
  EXPECT_EQ(FolderInstanceName(folder.wstring()), name) << "without the trailing separator";
  EXPECT_NE(FolderInstanceName(other.wstring() + L"\\"), name) << "another folder";
  // Another drive letter for the same folder, as a mapped drive or subst gives it (under Wine
  // a drive letter is a link in the prefix's dosdevices).
  ASSERT_TRUE(RunUnixShell("ln -sfn " + ShellQuoted(folder) + " \\\"$WINEPREFIX/dosdevices/q:\\\""));
  ASSERT_TRUE(fs::is_directory(L"Q:\\"));
  EXPECT_EQ(FolderInstanceName(L"Q:\\"), name) << "another drive letter";
  RunUnixShell("rm -f \\\"$WINEPREFIX/dosdevices/q:\\\"");
  fs::remove_all(folder);
  fs::remove_all(other);
}

// A mark made under other rights (an elevated copy's, before the mark granted the user's
// copies access) cannot be opened: this copy is still not the first.
TEST(FolderInstance, AMarkThisCopyMayNotOpenStillCountsAsACopyRunning) {
  const fs::path folder = NewFolder(L"denied");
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
