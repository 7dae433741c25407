// UTF-8 inside the program, UTF-16 at the Win32 boundary.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tamrik::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// Text in a code page (CP_ACP: the system's ANSI code page, which console programs such as
// avrdude write their messages in) as UTF-8. A byte the code page does not define becomes
// U+FFFD.
std::string FromCodePage(std::string_view bytes, UINT code_page = CP_ACP);

// The whole text of a window (edit boxes and labels), as UTF-8.
std::string WindowText(HWND hwnd);

// The system's message for an error code, in the system's language, without its line end;
// empty when the system has none.
std::string SystemErrorText(DWORD error);

}  // namespace tamrik::win32
