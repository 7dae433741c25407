#include "settings/position_store_win32.h"

namespace tamrik::win32 {
namespace {
constexpr UINT kKeepOthers = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
}

RECT WindowRect::Rect() const {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  return r;
}

void WindowRect::Move(int left, int top) const {
  ::SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | kKeepOthers);
}

void WindowRect::Resize(int width, int height) const {
  ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | kKeepOthers);
}

void WindowRect::SetLeft(std::int32_t left) { Move(left, Top()); }
void WindowRect::SetTop(std::int32_t top) { Move(Left(), top); }
void WindowRect::SetWidth(std::int32_t width) { Resize(width, Height()); }
void WindowRect::SetHeight(std::int32_t height) { Resize(Width(), height); }

}  // namespace tamrik::win32
