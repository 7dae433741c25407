/*
 * Converts text between UTF-8, UTF-16 and code pages. The conversions call the system twice, first
 * for the length and then to fill a string of that size. Text from a code page, a window or the
 * system's messages arrives as UTF-16 and leaves through Narrow.
 */
#include "win32/text_win32.h"

#include <vector>

namespace tamrik::win32 {

std::wstring Widen(std::string_view utf8) {
  // The system call treats a zero length as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

std::string FromCodePage(std::string_view bytes, UINT code_page) {
  if (bytes.empty()) return {};
  const int n = ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // A code page the system does not have gives 0 here, and the result is empty text.
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return Narrow(wide);
}

std::string WindowText(HWND hwnd) {
  const int len = ::GetWindowTextLengthW(hwnd);
  std::vector<wchar_t> buf(static_cast<std::size_t>(len) + 1, L'\0');
  // The length asked for beforehand may exceed the real one, so the count actually copied decides
  // where the text ends.
  const int got = ::GetWindowTextW(hwnd, buf.data(), len + 1);
  return Narrow(std::wstring_view(buf.data(), static_cast<std::size_t>(got > 0 ? got : 0)));
}

std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores its buffer's address in text, hence the
  // cast; ignoring inserts leaves marks such as %1 as they are, since no arguments are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // On failure text stays null and length is 0, which makes an empty message.
  std::wstring message(text != nullptr ? text : L"", length);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && message.back() <= L' ') message.pop_back();
  return Narrow(message);
}

}  // namespace tamrik::win32
