#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "pump.h"
#include "ui/main_window_win32.h"
#include "win32/text_win32.h"

#include <commctrl.h>

namespace tamrik::win32 {
namespace {

using testing::MouseTo;
using testing::PumpFor;
using testing::PumpUntil;

std::vector<COLORREF> PixelsOf(HDC dc) {
  std::vector<COLORREF> out;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) out.push_back(::GetPixel(dc, x, y));
  return out;
}

// What the button draws for a state, captured from a memory surface.
std::vector<COLORREF> DrawnFor(const ImageButton& button, UINT item_state) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP surface = ::CreateCompatibleBitmap(screen, 20, 20);
  HGDIOBJ old = ::SelectObject(dc, surface);
  RECT all{0, 0, 20, 20};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));  // nothing drawn stays black
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.hwndItem = button.hwnd();
  item.hDC = dc;
  item.rcItem = all;
  item.itemState = item_state;
  button.Draw(item);
  std::vector<COLORREF> pixels = PixelsOf(dc);
  ::SelectObject(dc, old);
  ::DeleteObject(surface);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

std::vector<COLORREF> BitmapPixels(int n) {
  HBITMAP bitmap = LoadNumberedBitmap(n);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  std::vector<COLORREF> pixels = PixelsOf(dc);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(bitmap);
  return pixels;
}

TEST(ImageButtonDrawing, DrawsTheImageOfEachStateAndNothingElse) {
  MainWindow window;
  const ImageButton& params = window.button(ControlId::ParamsButton);  // BITMAP3..6
  EXPECT_EQ(DrawnFor(params, 0), BitmapPixels(3));
  EXPECT_EQ(DrawnFor(params, ODS_FOCUS), BitmapPixels(3)) << "the focus changes nothing";
  EXPECT_EQ(DrawnFor(params, ODS_SELECTED), BitmapPixels(5));
  EXPECT_EQ(DrawnFor(params, ODS_DISABLED), BitmapPixels(6));
  const ImageButton& close = window.button(ControlId::CloseButton);  // BITMAP0..2, no fourth
  EXPECT_EQ(DrawnFor(close, ODS_SELECTED), BitmapPixels(2));
  EXPECT_EQ(DrawnFor(close, ODS_DISABLED), std::vector<COLORREF>(400, RGB(0, 0, 0))) << "nothing drawn";
  EXPECT_EQ(BitmapPixels(0)[5 * 20 + 5] & 0xFFFFFF, RGB(0xC8, 0xC8, 0xC8)) << "the cross in its exact grey";
}

TEST(ImageButtonDrawing, HoverFollowsTheMouseAcrossAClick) {
  MainWindow window;
  window.Show();
  PumpFor(50);
  const ImageButton& params = window.button(ControlId::ParamsButton);
  RECT rc;
  ::GetWindowRect(params.hwnd(), &rc);
  MouseTo(rc.left + 10, rc.top + 10);
  ASSERT_TRUE(PumpUntil([&] { return params.hover(); }));
  EXPECT_EQ(DrawnFor(params, 0), BitmapPixels(4));
  testing::MouseButton(true);
  PumpFor(50);
  testing::MouseButton(false);
  PumpFor(50);
  MouseTo(rc.left + 10, rc.top + 200);
  EXPECT_TRUE(PumpUntil([&] { return !params.hover(); })) << "the hover image goes when the mouse leaves";
  EXPECT_EQ(DrawnFor(params, 0), BitmapPixels(3));
}

TEST(Tooltips, EveryHintedControlHasItsOwnTooltipWithTheSharedLook) {
  MainWindow window;
  for (const ControlSpec& spec : kControls) {
    SCOPED_TRACE(std::string(spec.name));
    HWND tip = window.hints().TooltipOf(window.control(spec.id));
    const bool hinted = (spec.kind == ControlKind::ImageButton || spec.kind == ControlKind::Image) && !spec.text.empty();
    ASSERT_EQ(tip != nullptr, hinted);
    if (!hinted) continue;
    EXPECT_TRUE(::GetWindowLongPtrW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const LONG_PTR style = ::GetWindowLongPtrW(tip, GWL_STYLE);
    EXPECT_TRUE(style & TTS_ALWAYSTIP);
    EXPECT_TRUE(style & TTS_NOPREFIX);
    EXPECT_FALSE(style & TTS_BALLOON);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
    EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0)), RGB(255, 255, 255));
    EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(tip, TTM_GETTIPTEXTCOLOR, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), -1);
    RECT margin{1, 1, 1, 1};
    ::SendMessageW(tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    EXPECT_EQ(margin.left + margin.top + margin.right + margin.bottom, 0);
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(tip, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
    EXPECT_FALSE(lf.lfItalic || lf.lfUnderline || lf.lfStrikeOut);
    wchar_t text[64] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = window.control(spec.id);
    ti.uId = reinterpret_cast<UINT_PTR>(ti.hwnd);
    ti.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(Narrow(text), spec.text);
    EXPECT_TRUE(::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.uFlags & (TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT), TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT);
  }
}

}  // namespace
}  // namespace tamrik::win32
