/*
 * Exchanges text with the Win32 edit control and turns a shell drop into narrow strings.
 */
#include "ui/hex_input_win32.h"

#include <shellapi.h>

#include "win32/text_win32.h"

namespace tamrik::win32 {

std::string EditHexBox::Text() const { return WindowText(edit_); }

void EditHexBox::SetText(std::string_view text) {
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  ::SetWindowTextW(edit_, Widen(text).c_str());
  ::SendMessageW(edit_, EM_SETSEL, start, end);
}

std::vector<std::string> DroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    // The length leaves out the terminating null, so a 300-character path needs a buffer of 301.
    std::wstring path(length + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, path.data(), length + 1);
    // Cuts off that null, which got does not count; a result of 0 leaves an empty path.
    path.resize(got);
    paths.push_back(Narrow(path));
  }
  return paths;
}

}  // namespace tamrik::win32
