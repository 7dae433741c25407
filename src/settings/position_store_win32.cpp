/*
 * Binds the window's rectangle and the screen list to Win32. Nothing is cached: each getter and
 * setter asks the system for the current state.
 */
#include "settings/position_store_win32.h"

#include "win32/dpi_win32.h"

namespace tamrik::win32 {
namespace {
// Without these flags a move or resize would also raise the window in the stacking order and
// activate it.
constexpr UINT kKeepOthers = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
}

int WindowRect::Dpi() const { return WindowDpi(hwnd_); }

RECT WindowRect::Rect() const {
  // Zeroed, so a failed call gives an empty rectangle, not stray values.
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

namespace {
ScreenRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM out) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is set first.
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(monitor, &info))
    reinterpret_cast<std::vector<Screen>*>(out)->push_back({FromRect(info.rcMonitor), FromRect(info.rcWork)});
  // TRUE continues the enumeration, even past a monitor that gave no information.
  return TRUE;
}
}  // namespace

std::vector<Screen> MonitorAreas::Screens() const {
  std::vector<Screen> screens;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&screens));
  return screens;
}

// SetWindowPos takes both coordinates, so each setter passes the current value of the other.
void WindowRect::SetLeft(std::int32_t left) { Move(left, Top()); }
void WindowRect::SetTop(std::int32_t top) { Move(Left(), top); }
void WindowRect::SetWidth(std::int32_t width) { Resize(width, Height()); }
void WindowRect::SetHeight(std::int32_t height) { Resize(Width(), height); }

}  // namespace tamrik::win32
