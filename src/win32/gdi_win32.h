// Small GDI helpers the bindings share.
#pragma once

#include <windows.h>

#include <string_view>

#include "win32/handle_win32.h"

namespace tamrik::win32 {

// 0xRRGGBB as the system's colour value.
constexpr COLORREF ToColorRef(unsigned rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

struct FontSpec {
  std::string_view face;
  int pixels;  // character height (the layout scales points to it for the window's DPI)
  bool bold = false;
  bool underline = false;
  BYTE charset = DEFAULT_CHARSET;
};

// The format of a picture of 0x00RRGGBB pixels, rows from the top.
BITMAPINFO TopDownFormat(int width, int height);

// Draws the whole bitmap unscaled and opaque with its top left corner at x, y.
void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y);

// Asks for WM_MOUSELEAVE. Asked again on every move: a click's capture can end the earlier
// request, and the leave would then never come.
void RequestLeaveNotice(HWND hwnd);

// A font of the given character height (asked for as a negative height).
UniqueFont MakeFont(const FontSpec& spec);

}  // namespace tamrik::win32
