// UTF-8 inside the program, UTF-16 at the Win32 boundary.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tamrik::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The whole text of a window (edit boxes and labels), as UTF-8.
std::string WindowText(HWND hwnd);

// The system's message for an error code, in the system's language, without its line end;
// empty when the system has none.
std::string SystemErrorText(DWORD error);

}  // namespace tamrik::win32
