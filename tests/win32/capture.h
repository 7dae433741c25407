// Reading back what the bindings draw and show: an owner-drawn item painted onto a memory
// surface, and the text a tooltip holds for its control.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/gdi_win32.h"
#include "win32/text_win32.h"

namespace tamrik::testing {

// The pixels (rows top down) that `draw` paints for a width × height item on a surface
// filled with black first, so that what is not drawn stays black.
inline std::vector<COLORREF> DrawnPixels(int width, int height, UINT ctl_type, HWND control, UINT item_state,
                                         const std::function<void(const DRAWITEMSTRUCT&)>& draw) {
  const win32::WindowDc screen(nullptr);
  const win32::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  const win32::UniqueBitmap surface(::CreateCompatibleBitmap(screen.get(), width, height));
  const win32::SelectedObject selected(dc.get(), surface.get());
  RECT all{0, 0, width, height};
  ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  DRAWITEMSTRUCT item{};
  item.CtlType = ctl_type;
  item.hwndItem = control;
  item.hDC = dc.get();
  item.rcItem = all;
  item.itemState = item_state;
  draw(item);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(::GetPixel(dc.get(), x, y));
  return pixels;
}

// The text of a control's tool in its tooltip window, as UTF-8.
inline std::string TooltipText(HWND tooltip, HWND control) {
  wchar_t text[256] = {};
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = control;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = text;
  ::SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&ti));
  return win32::Narrow(text);
}

}  // namespace tamrik::testing
