/*
 * Answers DPI and metric questions through user32 functions looked up by name at each call,
 * falling back to system-wide calls where the lookup gives null.
 */
#include "win32/dpi_win32.h"

#include "win32/gdi_win32.h"

namespace tamrik::win32 {
namespace {

template <typename Fn>
Fn User32Function(const char* name) {
  const FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  // Through the generic function pointer type, which converts to any other without a warning.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

int SystemDpi() {
  // The temporary WindowDc lives until the end of this statement, so the screen's DC is released
  // only after it has been read.
  const int dpi = ::GetDeviceCaps(WindowDc(nullptr).get(), LOGPIXELSY);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const auto get_dpi = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (get_dpi != nullptr) {
    const UINT dpi = get_dpi(hwnd);
    // GetDpiForWindow gives 0 for an invalid window, which then takes the system's DPI.
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int SystemMetricForDpi(int index, int dpi) {
  using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
  const auto metric = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  if (metric != nullptr) return metric(index, static_cast<UINT>(dpi));
  return ::GetSystemMetrics(index);
}

}  // namespace tamrik::win32
