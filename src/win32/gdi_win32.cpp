/*
 * Fills in GDI's structures from plain values and wraps what GDI creates in owners, so that
 * temporary objects go at the end of the scope and a new font belongs to the caller.
 */
#include "win32/gdi_win32.h"

#include <string>

#include "win32/text_win32.h"

namespace tamrik::win32 {

BITMAPINFO TopDownFormat(int width, int height) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  return format;
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  BITMAP info{};
  ::GetObjectW(bitmap, sizeof info, &info);
  const UniqueMemoryDc memory(::CreateCompatibleDC(dc));
  // Declared after the memory DC and so destroyed before it: the bitmap is selected out again
  // before the DC is deleted.
  const SelectedObject selected(memory.get(), bitmap);
  ::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
}

void RequestLeaveNotice(HWND hwnd) {
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
  ::TrackMouseEvent(&track);
}

UniqueFont MakeFont(const FontSpec& spec) {
  LOGFONTW lf{};
  lf.lfHeight = -spec.pixels;
  lf.lfWeight = spec.bold ? FW_BOLD : FW_DONTCARE;
  lf.lfUnderline = spec.underline ? TRUE : FALSE;
  lf.lfCharSet = spec.charset;
  // Copies at most 31 characters; the zeroed structure supplies the terminating null that copy
  // does not write.
  Widen(spec.face).copy(lf.lfFaceName, LF_FACESIZE - 1);
  return UniqueFont(::CreateFontIndirectW(&lf));
}

}  // namespace tamrik::win32
