// The real executable at the display scale of the Wine prefix it runs in (scripts/test runs
// these at 96 DPI with every end-to-end test, and again in prefixes at 120, 144 and 192 DPI,
// TAMRIK_EXPECT_DPI naming the scale).
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/expected_dpi.h"
#include "support/tool_process.h"
#include "ui/main_window_layout.h"

namespace tamrik::testing {
namespace {

// Its window and every control at the design's places scaled, the strip's height after the
// collapse; a position stored at 100 % comes back in the same screen pixels, its size as the
// window's size at this scale.
TEST(ToolAtDisplayScale, LaysItselfOutAtTheScreensScaleAndKeepsAStoredPlaceInScreenPixels) {
  const int dpi = ExpectedDpi();
  const double f = dpi / 96.0;
  ToolFolder folder;
  folder.Write(L"position", L"Left", L"40");
  folder.Write(L"position", L"Top", L"50");
  folder.Write(L"position", L"Width", L"119");  // as a session at 100 % stores them
  folder.Write(L"position", L"Height", L"56");
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  const int strip = ScaleToDpi(FormGeometry::kCollapsedHeight, dpi);
  ASSERT_TRUE(WaitUntil([&] {
    const RECT rc = RectOf(main);
    return rc.bottom - rc.top == strip;
  })) << "collapsed to the strip at this scale";
  // The stored height is the strip's, so that is so at the first showing: what it does not
  // show (the label below the lower edge) is made just after it.
  ASSERT_TRUE(WaitUntil([&] { return ControlOf(main, ControlId::AvrdudeLabel) != nullptr; }));
  const RECT rc = RectOf(main);
  EXPECT_EQ(rc.left, 40);
  EXPECT_EQ(rc.top, 50);
  EXPECT_EQ(rc.right - rc.left, ScaleToDpi(FormGeometry::kWidth, dpi));
  for (const ControlSpec& spec : kControls) {
    SCOPED_TRACE(std::string(spec.name) + " at " + std::to_string(dpi));
    RECT c = RectOf(ControlOf(main, spec.id));
    ::MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&c), 2);
    EXPECT_NEAR(c.left, spec.left * f, 1.0);
    EXPECT_NEAR(c.top, spec.top * f, 1.0);
    if (spec.kind != ControlKind::Link) {
      EXPECT_NEAR(c.right - c.left, spec.width * f, 1.0);
      EXPECT_NEAR(c.bottom - c.top, spec.height * f, 1.0);
    }
  }
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
  EXPECT_EQ(folder.Read(L"position", L"Width"), std::to_wstring(ScaleToDpi(FormGeometry::kWidth, dpi)))
      << "stored in the screen's pixels, as the window is";
}

// A window closed at 100 % at the right edge of the screen, 22 px of its background (right of
// the status picture) on it: at 100 % it stays; at a larger scale its size is converted before
// it is placed, its background would lie off the screen, so it comes whole onto the work area.
// The close stores the scale.
TEST(ToolAtDisplayScale, AWindowStoredAtTheScreensEdgeAtAnotherScaleOpensWholeOnIt) {
  const int dpi = ExpectedDpi();
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ToolFolder folder;
  const int left = work.right - 70;
  folder.Write(L"position", L"Left", std::to_wstring(left));
  folder.Write(L"position", L"Top", L"50");
  folder.Write(L"position", L"Width", L"119");
  folder.Write(L"position", L"Height", L"56");
  folder.Write(L"position", L"Dpi", L"96");
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  const RECT rc = RectOf(main);
  EXPECT_EQ(rc.right - rc.left, ScaleToDpi(FormGeometry::kWidth, dpi));
  if (dpi == 96) {
    EXPECT_EQ(rc.left, left) << "enough of it to grab: it stays";
  } else {
    EXPECT_LE(rc.right, work.right) << "whole on the work area";
    EXPECT_GE(rc.left, work.left);
  }
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
  EXPECT_EQ(folder.Read(L"position", L"Dpi"), std::to_wstring(dpi));
}

}  // namespace
}  // namespace tamrik::testing
