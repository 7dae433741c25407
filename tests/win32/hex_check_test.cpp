/*
 * Checks that ReadHexFile returns a file's exact bytes while another handle still has it open for
 * writing, and nullopt once the file is deleted.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "flash/hex_check_win32.h"
#include "win32/text_win32.h"
#include "temp_folder.h"

namespace tamrik::win32 {
namespace {

TEST(ReadHexFile, ReadsAFileAnotherProgramIsWriting) {
  const std::wstring path = testing::TempFolder() + L"tamrik_прошивка.hex";
  // Shares reading only: a reader gets in if its own share mode allows writing, since this handle
  // holds write access.
  HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const std::string text = ":00000001FF\r\n";
  DWORD written = 0;
  ::WriteFile(writer, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  EXPECT_EQ(ReadHexFile(Narrow(path)), text) << "the compiler still holds it open for writing";
  ::CloseHandle(writer);
  ::DeleteFileW(path.c_str());
  EXPECT_EQ(ReadHexFile(Narrow(path)), std::nullopt) << "gone";
}

}  // namespace
}  // namespace tamrik::win32
