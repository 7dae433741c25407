/*
 * Ties a C++ object to its window: creation passes `this` along, the procedure stores it in the
 * window's user data, and messages go through it to HandleMessage until WM_NCDESTROY cuts the
 * link.
 */
#include "win32/window_win32.h"

namespace tamrik::win32 {

void WindowBase::RegisterClassOnce(const wchar_t* class_name, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WindowBase::Procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = class_name;
  ::RegisterClassExW(&wc);
}

HWND WindowBase::CreateWindowFor(const wchar_t* class_name, const wchar_t* text, DWORD style, DWORD ex_style,
                                 int x, int y, int w, int h, HWND parent) {
  return ::CreateWindowExW(ex_style, class_name, text, style, x, y, w, h, parent, nullptr,
                           ::GetModuleHandleW(nullptr), this);
}

LRESULT CALLBACK WindowBase::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<WindowBase*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    // Set before the first HandleMessage call, because CreateWindowExW has not returned yet and
    // Default() already needs hwnd_.
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE.
  if (self == nullptr) return ::DefWindowProcW(hwnd, msg, wp, lp);
  const LRESULT result = self->HandleMessage(msg, wp, lp);
  // Unlinked only after the handler has run, since Default() still uses hwnd_ for this message.
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

}  // namespace tamrik::win32
