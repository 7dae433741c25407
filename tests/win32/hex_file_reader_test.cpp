/*
 * Reads hex files in two ways: ReadHexFile returns the bytes from the call, and HexFileReaderWin32
 * posts them to a window as kHexRead. Both must give nullopt for a file that is not there. The
 * posted answers need a message loop on the thread that made the window, so the test pumps until
 * both are in or time runs out.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "flash/hex_file_reader_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"
#include "temp_folder.h"

namespace tamrik::win32 {
namespace {

TEST(ReadHexFile, ReadsAFileAnotherProgramIsWriting) {
  const std::wstring path = testing::TempFolder() + L"tamrik_прошивка.hex";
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

// Each read runs on a worker and posts the file's bytes (or nothing) to the window with its id;
// Read itself returns at once.
TEST(HexFileReaderWin32, PostsEachReadsBytesWithItsId) {
  const std::wstring path = testing::TempFolder() + L"tamrik_reader.hex";
  const std::string text = ":00000001FF\r\n";
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
  // A message-only window: it never shows and is here just to receive the posted results.
  HWND target = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  std::map<WPARAM, std::optional<std::string>> got;
  {
    HexFileReaderWin32 reader(target);
    reader.Read(7, Narrow(path));
    reader.Read(8, Narrow(path + L".missing"));  // the first read, if still running, goes on by itself
    // Ten seconds for both answers; a lost one ends the loop and fails the comparison below
    // instead of hanging the test.
    const ULONGLONG end = ::GetTickCount64() + 10000;
    while (got.size() < 2 && ::GetTickCount64() < end) {
      MSG msg;
      // Filtered to kHexRead for this window; the id in wParam is the key, so the answers may come
      // in either order.
      while (::PeekMessageW(&msg, target, kHexRead, kHexRead, PM_REMOVE))
        got[msg.wParam] = *Take<kHexRead>(msg.lParam);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
  }
  ::DestroyWindow(target);
  ::DeleteFileW(path.c_str());
  EXPECT_EQ(got, (std::map<WPARAM, std::optional<std::string>>{{7, text}, {8, std::nullopt}}));
}

}  // namespace
}  // namespace tamrik::win32
