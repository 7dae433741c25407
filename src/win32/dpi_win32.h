// The display scale a window is drawn at. The functions that tell it per window came with
// Windows 10 (1607); they are looked up at run time, and where they are missing the system's
// one DPI holds for every window (the manifest's system-aware fallback).
#pragma once

#include <windows.h>

namespace tamrik::win32 {

// The DPI of the primary screen as the process sees it: 96 in a program the system scales.
int SystemDpi();
// The DPI of the screen the window is on (per-monitor awareness), else SystemDpi().
int WindowDpi(HWND hwnd);
// A system metric (an icon's side, a frame's width) at the given DPI.
int SystemMetricForDpi(int index, int dpi);

}  // namespace tamrik::win32
