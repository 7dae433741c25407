#include "ui/panel_win32.h"

#include "win32/dpi_win32.h"

namespace tamrik::win32 {

void FormTools::SetWindowHeight(int height) {
  RECT rc{};
  ::GetWindowRect(window_, &rc);
  const int pixels = ScaleToDpi(height, dpi_ ? dpi_() : WindowDpi(window_));
  ::SetWindowPos(window_, nullptr, 0, 0, rc.right - rc.left, pixels, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormTools::SetTopmost(bool topmost) {
  ::SetWindowPos(window_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FormTools::SetOpacity(std::uint8_t alpha) {
  // Looked up at run time: older systems lack the function, and there the window stays opaque.
  using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  const FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetLayeredWindowAttributes");
  if (proc == nullptr) return;
  // Through the generic function pointer type, which converts to any other without a warning.
  const auto set_layered = reinterpret_cast<SetLayeredFn>(reinterpret_cast<void (*)()>(proc));
  const LONG_PTR ex = ::GetWindowLongPtrW(window_, GWL_EXSTYLE);
  ::SetWindowLongPtrW(window_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  set_layered(window_, 0, alpha, LWA_ALPHA);
}

}  // namespace tamrik::win32
