// The window at the display scale of the Wine prefix it runs in. scripts/test runs these
// in prefixes whose LogPixels is 96, 120, 144 and 192 (TAMRIK_EXPECT_DPI names the scale the
// prefix was made for, so a prefix that lost its setting fails instead of passing at 96).
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "pump.h"
#include "support/expected_dpi.h"
#include "ui/main_window_win32.h"
#include "ui/status_indicator.h"
#include "ui/status_indicator_win32.h"
#include "win32/dpi_win32.h"
#include "win32/gdi_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

using testing::ExpectedDpi;

RECT RectInParent(HWND control) {
  RECT rc;
  ::GetWindowRect(control, &rc);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

int FontHeightOf(HWND window) {
  LOGFONTW lf{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight;
}

// The bitmap's pixels, rows top down.
std::vector<COLORREF> PixelsOf(HBITMAP bitmap, int side) {
  const UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  const SelectedObject selected(dc.get(), bitmap);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) pixels.push_back(::GetPixel(dc.get(), x, y));
  return pixels;
}

// The 20 × 20 resource stretched to `side` as the system would stretch an unaware window.
std::vector<COLORREF> StretchedResource(int n, int side) {
  const UniqueBitmap bitmap(LoadNumberedBitmap(n));
  const std::vector<COLORREF> small = PixelsOf(bitmap.get(), 20);
  std::vector<COLORREF> out;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) out.push_back(small[(y * 20 / side) * 20 + x * 20 / side]);
  return out;
}

// The window, its status picture and tooltips wired as the application wires them.
class DisplayScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    status_.SetPictureSide(PictureSide(window_.dpi()));
    window_.SetDpiListener([this](int dpi) { status_.SetPictureSide(PictureSide(dpi)); });
    status_.ShowStatus(StatusIndex::kNoChanges);
    ::SendMessageW(window_.hwnd(), kAfterShowing, 0, 0);  // as after the first showing: tooltips, icons
  }
  void TearDown() override { testing::PumpFor(20); }

  static int PictureSide(int dpi) { return ScaledRect(SpecOf(ControlId::StatusImage), dpi).width; }

  // Every size and place at `dpi`: the design's scaled by dpi / 96, within a pixel.
  void ExpectLaidOutAt(int dpi) {
    const double f = dpi / 96.0;
    EXPECT_EQ(window_.dpi(), dpi);
    RECT rc;
    ::GetWindowRect(window_.hwnd(), &rc);
    EXPECT_NEAR(rc.right - rc.left, FormGeometry::kWidth * f, 1.0) << "the window's width";
    for (const ControlSpec& spec : kControls) {
      SCOPED_TRACE(std::string(spec.name) + " at " + std::to_string(dpi));
      HWND c = window_.control(spec.id);
      const RECT r = RectInParent(c);
      EXPECT_NEAR(r.left, spec.left * f, 1.0);
      EXPECT_NEAR(r.top, spec.top * f, 1.0);
      if (spec.kind != ControlKind::Link) {  // the link is as large as its text
        EXPECT_NEAR(r.right - r.left, spec.width * f, 1.0);
        EXPECT_NEAR(r.bottom - r.top, spec.height * f, 1.0);
      }
      if (spec.kind != ControlKind::Image && spec.kind != ControlKind::ImageButton) {
        EXPECT_EQ(FontHeightOf(c), -FontPixels(kFontPoints, dpi));
      }
      if (spec.kind == ControlKind::ImageButton) {
        const int side = window_.button(spec.id).picture_side();
        EXPECT_EQ(side, r.right - r.left) << "pictures drawn at the button's size";
        if (dpi != kDesignDpi) {
          EXPECT_NE(testing::DrawnPixels(side, side, ODT_BUTTON, c, 0,
                                         [&](const DRAWITEMSTRUCT& item) { window_.button(spec.id).Draw(item); }),
                    StretchedResource(spec.first_bitmap, side))
              << "drawn for the scale, not the 20 × 20 stretched";
        }
      }
      if (HasHint(spec)) {
        HWND tip = window_.hints().TooltipOf(c);
        EXPECT_EQ(FontHeightOf(tip), -FontPixels(8, dpi)) << "the tooltip's Tahoma";
        RECT margins{-1, -1, -1, -1};
        ::SendMessageW(tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
        EXPECT_EQ(margins.left + margins.top + margins.right + margins.bottom, 0);
      }
    }
    // The icons at the sizes the system asks for at this scale.
    for (const auto& [which, metric] : {std::pair{ICON_SMALL, SM_CXSMICON}, std::pair{ICON_BIG, SM_CXICON}}) {
      const auto icon = reinterpret_cast<HICON>(::SendMessageW(window_.hwnd(), WM_GETICON, which, 0));
      ASSERT_NE(icon, nullptr);
      ICONINFO info{};
      ASSERT_TRUE(::GetIconInfo(icon, &info));
      BITMAP colour{};
      ::GetObjectW(info.hbmColor, sizeof colour, &colour);
      EXPECT_EQ(colour.bmWidth, SystemMetricForDpi(metric, dpi)) << "icon " << which;
      ::DeleteObject(info.hbmColor);
      ::DeleteObject(info.hbmMask);
    }
    const SIZE picture = window_.status_image().picture_size();
    EXPECT_EQ(picture.cx, PictureSide(dpi));
    EXPECT_EQ(picture.cy, PictureSide(dpi));
    EXPECT_NEAR(picture.cx, 50 * f, 1.0);
  }

  MainWindow window_{Texts(Language::kRussian)};
  StatusImageView view_{window_.status_image(), window_.hints()};
  StatusIndicator status_{LoadAnimationStreams(), view_, window_.timers(), Texts(Language::kRussian)};
};

TEST_F(DisplayScaleTest, WindowControlsFontsAndPicturesAreTheDesignScaledForTheScreen) {
  ASSERT_EQ(window_.dpi(), ExpectedDpi()) << "the prefix's LogPixels";
  ExpectLaidOutAt(ExpectedDpi());
  RECT rc;
  ::GetWindowRect(window_.hwnd(), &rc);
  EXPECT_EQ(rc.bottom - rc.top, ScaleToDpi(FormGeometry::kHeight, ExpectedDpi()));
}

TEST_F(DisplayScaleTest, At96DpiTheWindowAndItsPicturesAreTheResourcesExactly) {
  if (ExpectedDpi() != kDesignDpi) GTEST_SKIP() << "a prefix at another scale";
  for (const ControlSpec& spec : kControls) {
    if (spec.kind != ControlKind::ImageButton) continue;
    SCOPED_TRACE(std::string(spec.name));
    const auto drawn = testing::DrawnPixels(20, 20, ODT_BUTTON, window_.control(spec.id), 0,
                                            [&](const DRAWITEMSTRUCT& item) { window_.button(spec.id).Draw(item); });
    const UniqueBitmap resource(LoadNumberedBitmap(spec.first_bitmap));
    EXPECT_EQ(drawn, PixelsOf(resource.get(), 20));
  }
  const std::optional<GifAnimation> file = DecodeGif(LoadAnimationStreams()[0], 0xFFFFFF);
  ASSERT_TRUE(file);
  std::vector<std::uint32_t> painted;
  for (COLORREF c : testing::DrawnPixels(50, 50, ODT_STATIC, window_.status_image().hwnd(), 0,
                                         [&](const DRAWITEMSTRUCT& item) { window_.status_image().Draw(item); }))
    painted.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  EXPECT_EQ(painted, file->frames[0].pixels) << "STREAM0 as it is";
}

// The window moved to a screen of another scale: it takes the suggested place and lays
// itself out at the new scale; back on the first screen it is exactly as it was.
TEST_F(DisplayScaleTest, DpiChangedLaysTheWindowOutAtTheNewScale) {
  const int first = window_.dpi();
  RECT before;
  ::GetWindowRect(window_.hwnd(), &before);
  std::vector<RECT> controls_before;
  for (const ControlSpec& spec : kControls) controls_before.push_back(RectInParent(window_.control(spec.id)));
  status_.ShowFailure("avrdude: why");  // its tooltip a text to read
  HWND status_tip = window_.hints().TooltipOf(window_.status_image().hwnd());
  ASSERT_NE(status_tip, nullptr);

  for (const int dpi : {120, 144, 192, 106, first}) {
    SCOPED_TRACE("to " + std::to_string(dpi));
    const double f = dpi / static_cast<double>(window_.dpi());
    RECT now;
    ::GetWindowRect(window_.hwnd(), &now);
    RECT suggested{now.left + 7, now.top + 5, now.left + 7 + static_cast<LONG>((now.right - now.left) * f),
                   now.top + 5 + static_cast<LONG>((now.bottom - now.top) * f)};
    ::SendMessageW(window_.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT after;
    ::GetWindowRect(window_.hwnd(), &after);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    EXPECT_EQ(after.bottom - after.top, ScaleToDpi(FormGeometry::kHeight, dpi));
    ExpectLaidOutAt(dpi);
    EXPECT_EQ(::SendMessageW(status_tip, TTM_GETMAXTIPWIDTH, 0, 0), ScaleToDpi(HintSettings::kReadingWidth, dpi))
        << "a failure's tooltip wraps at the reading width of the new scale";
  }
  RECT back;
  ::GetWindowRect(window_.hwnd(), &back);
  EXPECT_EQ(back.right - back.left, before.right - before.left);
  EXPECT_EQ(back.bottom - back.top, before.bottom - before.top);
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const RECT r = RectInParent(window_.control(kControls[i].id));
    EXPECT_TRUE(::EqualRect(&r, &controls_before[i])) << kControls[i].name;
  }
}

// The width of a control's text in its own font.
int TextWidthOf(HWND control) {
  const std::wstring text = Widen(WindowText(control));
  const WindowDc dc(control);
  const SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

// In either language, at 100 % to 200 %, every label and the HEX box's first text fit their
// controls: nothing is cut.
TEST(DisplayScale, TheLabelsOfEitherLanguageFitAtEveryScale) {
  for (const Language language : {Language::kRussian, Language::kEnglish}) {
    MainWindow window{Texts(language)};
    for (const int dpi : {96, 120, 144, 192}) {
      RECT now;
      ::GetWindowRect(window.hwnd(), &now);
      ::SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&now));
      for (const ControlSpec& spec : kControls) {
        if (spec.kind != ControlKind::Label && spec.kind != ControlKind::Edit) continue;
        HWND c = window.control(spec.id);
        SCOPED_TRACE(std::string(spec.name) + " at " + std::to_string(dpi) + ": " + WindowText(c));
        RECT client;
        ::GetClientRect(c, &client);
        const LRESULT margins = spec.kind == ControlKind::Edit ? ::SendMessageW(c, EM_GETMARGINS, 0, 0) : 0;
        EXPECT_LE(TextWidthOf(c), client.right - LOWORD(margins) - HIWORD(margins));
      }
    }
  }
}

}  // namespace
}  // namespace tamrik::win32
