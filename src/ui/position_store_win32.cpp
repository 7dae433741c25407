/*
 * Reads and sets one window's outer rectangle and lists the monitors through Win32, for
 * PositionStore to work on. Nothing is cached: each measure asks the system again, so a resize
 * caused by a move shows in the next read.
 */
#include "ui/position_store_win32.h"

#include "win32/dpi_win32.h"

namespace tamrik::win32 {
namespace {
constexpr UINT kKeepOthers = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
}

int WindowRect::Dpi() const { return WindowDpi(hwnd_); }

RECT WindowRect::Rect() const {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  return r;
}

void WindowRect::Place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  ::SetWindowPos(hwnd_, nullptr, left, top, width, height, kKeepOthers);
}

namespace {
ScreenRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM out) {
  MONITORINFO info{};
  // GetMonitorInfoW needs the size set beforehand. A monitor it fails for is left out, and the
  // enumeration goes on.
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(monitor, &info))
    reinterpret_cast<std::vector<Screen>*>(out)->push_back({FromRect(info.rcMonitor), FromRect(info.rcWork)});
  return TRUE;
}
}  // namespace

std::vector<Screen> MonitorAreas::Screens() const {
  std::vector<Screen> screens;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&screens));
  return screens;
}

}  // namespace tamrik::win32
