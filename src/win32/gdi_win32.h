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

// A window's device context (the screen's for null), released at the end of its scope.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ::ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// An object selected into a device context for a scope; what was selected before is selected
// back at its end, so the object can be deleted and the DC released without it.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ != nullptr) ::SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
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
