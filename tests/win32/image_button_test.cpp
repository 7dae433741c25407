/*
 * Tests the picture buttons, their tooltips and their response to real mouse and keyboard input.
 * The drawing tests render a button for a given item state and compare it, pixel by pixel, with a
 * numbered resource bitmap. The input tests send system-wide events, so they need the window in
 * the foreground and messages pumped between the steps; clicks and close requests end up in a
 * recorder set on the window.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "capture.h"
#include "pump.h"
#include "ui/main_window_win32.h"
#include "win32/gdi_win32.h"
#include "window_event_recorder.h"

namespace tamrik::win32 {
namespace {

using testing::MouseTo;
using testing::PumpFor;
using testing::PumpUntil;

// What the button draws for a state.
std::vector<COLORREF> DrawnFor(ImageButton& button, UINT item_state) {
  // Pressed and disabled come in through item_state, while hover is the button's own: with state 0
  // the gear gives image 3 or 4 depending on hover().
  return testing::DrawnPixels(20, 20, ODT_BUTTON, button.hwnd(), item_state,
                              [&](const DRAWITEMSTRUCT& item) { button.Draw(item); });
}

// The resource bitmap's own pixels, read without any of the drawing code.
std::vector<COLORREF> BitmapPixels(int n) {
  const UniqueBitmap bitmap(LoadNumberedBitmap(n));
  const UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  // Declared last, so destroyed first: the bitmap must leave the DC before either is deleted.
  const SelectedObject selected(dc.get(), bitmap.get());
  std::vector<COLORREF> pixels;
  // Row by row, so pixel (x, y) stands at y * 20 + x.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) pixels.push_back(::GetPixel(dc.get(), x, y));
  return pixels;
}

TEST(ImageButtonDrawing, DrawsTheImageOfEachStateAndNothingElse) {
  MainWindow window{Texts(Language::kRussian)};
  ImageButton& params = window.button(ControlId::ParamsButton);  // BITMAP3..6
  EXPECT_EQ(DrawnFor(params, 0), BitmapPixels(3));
  EXPECT_EQ(DrawnFor(params, ODS_FOCUS), BitmapPixels(3)) << "the focus changes nothing";
  EXPECT_EQ(DrawnFor(params, ODS_SELECTED), BitmapPixels(5));
  EXPECT_EQ(DrawnFor(params, ODS_DISABLED), BitmapPixels(6));
  ImageButton& close = window.button(ControlId::CloseButton);  // BITMAP0..2, no fourth
  EXPECT_EQ(DrawnFor(close, ODS_SELECTED), BitmapPixels(2));
  // 400 is 20 * 20: the whole area stays black, with no fallback to the normal image.
  EXPECT_EQ(DrawnFor(close, ODS_DISABLED), std::vector<COLORREF>(400, RGB(0, 0, 0))) << "nothing drawn";
  // Index 5 * 20 + 5 = 105 is pixel (5, 5); the mask keeps the three colour bytes.
  EXPECT_EQ(BitmapPixels(0)[5 * 20 + 5] & 0xFFFFFF, RGB(0xC8, 0xC8, 0xC8)) << "the cross in its exact grey";
}

TEST(ImageButtonDrawing, HoverFollowsTheMouseAcrossAClick) {
  MainWindow window{Texts(Language::kRussian)};
  window.Show();
  PumpFor(50);
  ImageButton& params = window.button(ControlId::ParamsButton);
  RECT rc;
  ::GetWindowRect(params.hwnd(), &rc);
  MouseTo(rc.left + 10, rc.top + 10);
  ASSERT_TRUE(PumpUntil([&] { return params.hover(); }));
  EXPECT_EQ(DrawnFor(params, 0), BitmapPixels(4));
  testing::MouseButton(true);
  PumpFor(50);
  testing::MouseButton(false);
  PumpFor(50);
  // Straight down, far past the button's lower edge. The click comes first because hover must
  // still end after a press and release.
  MouseTo(rc.left + 10, rc.top + 200);
  EXPECT_TRUE(PumpUntil([&] { return !params.hover(); })) << "the hover image goes when the mouse leaves";
  EXPECT_EQ(DrawnFor(params, 0), BitmapPixels(3));
}

TEST(Tooltips, EveryHintedControlHasItsOwnTooltipWithTheSharedLookMadeOnceTheWindowIsShown) {
  MainWindow window{Texts(Language::kRussian)};
  for (const ControlSpec& spec : kControls)
    EXPECT_EQ(window.hints().TooltipOf(window.control(spec.id)), nullptr) << spec.name << ": made before the showing";
  window.Show();
  // The tooltips appear only once messages run after Show. The wait is for the status picture's
  // alone; the loop below expects the others to be there by then.
  ASSERT_TRUE(PumpUntil([&] { return window.hints().TooltipOf(window.status_image().hwnd()) != nullptr; }));
  for (const ControlSpec& spec : kControls) {
    SCOPED_TRACE(std::string(spec.name));
    HWND tip = window.hints().TooltipOf(window.control(spec.id));
    // The port box's tooltip names what is behind the selected port: empty until a port is listed.
    const bool hinted = ((spec.kind == ControlKind::ImageButton || spec.kind == ControlKind::Image) && spec.text.has_value()) ||
                        spec.id == ControlId::PortCombo;
    // Checked both ways: a control without a hint must have no tooltip. A missing one stops the
    // test here, before its handle is used.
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
    // -1 means no width limit, so the text is not wrapped.
    EXPECT_EQ(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), -1);
    // Starts at ones, so a message that fills nothing in gives a sum of 4 and fails, where zeros
    // would pass.
    RECT margin{1, 1, 1, 1};
    ::SendMessageW(tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    EXPECT_EQ(margin.left + margin.top + margin.right + margin.bottom, 0);
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(tip, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
    EXPECT_FALSE(lf.lfItalic || lf.lfUnderline || lf.lfStrikeOut);
    EXPECT_EQ(testing::TooltipText(tip, window.control(spec.id)), ControlText(spec, Texts(Language::kRussian)));
    // The tool is looked up by hwnd and uId together; both are the control's handle, which is what
    // TTF_IDISHWND stands for.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = window.control(spec.id);
    ti.uId = reinterpret_cast<UINT_PTR>(ti.hwnd);
    EXPECT_TRUE(::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.uFlags & (TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT), TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT);
  }
}

}  // namespace
}  // namespace tamrik::win32

namespace tamrik::win32 {
namespace {

// Goes through the system's input, so it reaches whatever has the focus in the foreground window,
// and takes effect only when messages are pumped.
void Key(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  ::SendInput(1, &in, sizeof in);
}

// The run's message loop, as the application has it.
void PumpDialogFor(MainWindow& window, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (::GetTickCount64() < end) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Dropped, so a window that closes during the test cannot cut the pumping short.
      if (msg.message == WM_QUIT) continue;
      // What PreTranslate handles must not be dispatched as well, or a key would act twice.
      if (window.PreTranslate(msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Each test starts with a shown foreground window whose events are recorded; without the
// foreground, the sent keys would go to another program.
class ButtonInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.SetEvents(&events_);
    window_.Show();
    ::SetForegroundWindow(window_.hwnd());
    PumpDialogFor(window_, 100);
  }
  POINT Centre(ControlId id) {
    RECT rc;
    ::GetWindowRect(window_.control(id), &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  MainWindow window_{Texts(Language::kRussian)};
  testing::WindowEventRecorder events_;
};

TEST_F(ButtonInputTest, AReleaseOverTheButtonClicksAndAReleaseElsewhereDoesNot) {
  const POINT gear = Centre(ControlId::ParamsButton);
  MouseTo(gear.x, gear.y);
  PumpDialogFor(window_, 50);
  testing::MouseButton(true);
  PumpDialogFor(window_, 50);
  testing::MouseButton(false);
  PumpDialogFor(window_, 100);
  EXPECT_EQ(events_.clicks, std::vector<ControlId>{ControlId::ParamsButton});

  // The mouse is still over the gear, so the second press starts on it; clearing the list leaves
  // only what this press adds.
  events_.clicks.clear();
  testing::MouseButton(true);
  PumpDialogFor(window_, 50);
  MouseTo(gear.x, gear.y + 60);  // off the button, onto the panel
  EXPECT_TRUE(PumpUntil([&] { return !window_.button(ControlId::ParamsButton).hover(); }))
      << "the normal image shows while off it";
  testing::MouseButton(false);
  PumpDialogFor(window_, 100);
  EXPECT_TRUE(events_.clicks.empty());
}

TEST_F(ButtonInputTest, SpaceClicksTheFocusedButton) {
  ::SetFocus(window_.control(ControlId::RefreshButton));
  // A standard button clicks when Space is released, so both halves are needed.
  Key(VK_SPACE, true);
  Key(VK_SPACE, false);
  PumpDialogFor(window_, 200);
  EXPECT_EQ(events_.clicks, std::vector<ControlId>{ControlId::RefreshButton});
}

class AltF4Test : public ButtonInputTest, public ::testing::WithParamInterface<ControlId> {};

// Runs once each with a button, a list and an edit box focused, as the key goes to the focused
// control and not to the window.
TEST_P(AltF4Test, IsACloseRequestWhereverTheFocusIs) {
  ::SetFocus(window_.control(GetParam()));
  Key(VK_MENU, true);
  Key(VK_F4, true);
  Key(VK_F4, false);
  Key(VK_MENU, false);
  PumpDialogFor(window_, 300);
  EXPECT_EQ(events_.close_requests, 1);
  EXPECT_FALSE(::IsWindow(window_.hwnd())) << "the window closes";
}

INSTANTIATE_TEST_SUITE_P(Focus, AltF4Test,
                         ::testing::Values(ControlId::ParamsButton, ControlId::BoardCombo, ControlId::HexEdit));

}  // namespace
}  // namespace tamrik::win32
