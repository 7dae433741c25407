/*
 * Runs FormTools on a real window and reads the outcome back from the system through
 * GetWindowRect, GetWindowLongPtrW and GetLayeredWindowAttributes. The fixture makes the window
 * and hands its raw handle to the tools; each test then changes height, opacity or topmost state
 * and checks that the rest stayed as it was.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "pump.h"
#include "ui/panel_win32.h"
#include "win32/handle_win32.h"

namespace tamrik::win32 {
namespace {

// A plain top-level window with extended styles of its own, to see that they are kept.
class FormToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a null window.
    ASSERT_TRUE(window_);
    ::ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
    testing::PumpFor(20);
  }
  void TearDown() override {
    window_.reset();
    testing::PumpFor(20);
  }

  RECT Rect() const {
    RECT rc{};
    ::GetWindowRect(window_.get(), &rc);
    return rc;
  }
  LONG_PTR ExStyle() const { return ::GetWindowLongPtrW(window_.get(), GWL_EXSTYLE); }

  UniqueWindow window_{::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, L"STATIC", L"form tools",
                                         WS_POPUP, 30, 40, 119, 220, nullptr, nullptr, nullptr, nullptr)};
  // Must stay declared after window_: members are initialised in declaration order, and this one
  // reads the handle.
  FormTools tools_{window_.get()};
};

TEST_F(FormToolsTest, HeightChangesKeepLeftTopAndWidth) {
  // Shrinks from 220 to 56, grows to 212 and shrinks again, so the bottom edge goes to 96, 252 and
  // 96.
  for (int height : {56, 212, 56}) {
    tools_.SetWindowHeight(height);
    const RECT rc = Rect();
    EXPECT_EQ(rc.left, 30);
    EXPECT_EQ(rc.top, 40);
    EXPECT_EQ(rc.right - rc.left, 119);
    EXPECT_EQ(rc.bottom - rc.top, height);
  }
}

TEST_F(FormToolsTest, OpacityMakesTheWindowLayeredAndKeepsItsOtherExtendedStyles) {
  tools_.SetOpacity(180);
  const LONG_PTR ex = ExStyle();
  EXPECT_TRUE(ex & WS_EX_LAYERED);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(ex & WS_EX_TOPMOST, 0) << "the band is not the opacity's business";

  // Start values differ from the expected ones, so an untouched output cannot pass for 180 or
  // LWA_ALPHA.
  COLORREF key = 1;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(window_.get(), &key, &alpha, &flags));
  EXPECT_EQ(alpha, 180);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

  tools_.SetOpacity(255);
  EXPECT_TRUE(ExStyle() & WS_EX_LAYERED) << "stays layered when opaque";
  ASSERT_TRUE(::GetLayeredWindowAttributes(window_.get(), &key, &alpha, &flags));
  EXPECT_EQ(alpha, 255);
}

TEST_F(FormToolsTest, TopmostIsSetAndClearedWithoutMovingOrSizing) {
  const RECT before = Rect();
  tools_.SetTopmost(true);
  EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
  tools_.SetTopmost(false);
  EXPECT_EQ(ExStyle() & WS_EX_TOPMOST, 0);
  const RECT after = Rect();
  EXPECT_TRUE(::EqualRect(&before, &after));
  EXPECT_TRUE(ExStyle() & WS_EX_TOOLWINDOW);
}

}  // namespace
}  // namespace tamrik::win32
