/*
 * Tests the main window from its hidden creation to its use with a real mouse. It is made with
 * only part of its controls; handling kAfterShowing adds the rest, the icons, the foreground and
 * the focus. Tests that need that state send the message themselves, so it is done when the call
 * returns. The layout is compared with kControls, which also gives the creation and Tab order.
 * Mouse tests move the system's pointer, so they show the window first and pump messages until the
 * effect is seen.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pump.h"
#include "support/child_windows.h"
#include "ui/main_window_win32.h"
#include "win32/gdi_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

using testing::ChildrenOf;
using testing::MouseButton;
using testing::MouseTo;
using testing::PumpFor;
using testing::PumpUntil;

// If the call fails the buffer stays zeroed and the result is an empty string, which matches no
// expected class.
std::wstring ClassOf(HWND h) {
  wchar_t name[64] = {};
  ::GetClassNameW(h, name, 64);
  return name;
}

// A control's rectangle relative to the client area of its parent.
RECT RectInParent(HWND control) {
  // GetWindowRect gives screen coordinates, and mapping from a null window means from the screen.
  // The RECT is passed as its two corner points, hence the count of 2.
  RECT rc;
  ::GetWindowRect(control, &rc);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Runs before window_ is destroyed, so messages the test left behind are handled while the
  // window still exists.
  void TearDown() override { PumpFor(20); }
  MainWindow window_{Texts(Language::kRussian)};
};

TEST_F(MainWindowTest, IsCreatedHiddenCaptionlessAndCentredAtItsSize) {
  HWND h = window_.hwnd();
  EXPECT_FALSE(::IsWindowVisible(h));
  RECT rc;
  ::GetWindowRect(h, &rc);
  EXPECT_EQ(rc.right - rc.left, 119);
  EXPECT_EQ(rc.bottom - rc.top, 220);
  const Origin centred = CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), 119, 220);
  EXPECT_EQ(rc.left, centred.left);
  EXPECT_EQ(rc.top, centred.top);

  const LONG_PTR style = ::GetWindowLongPtrW(h, GWL_STYLE);
  const LONG_PTR ex = ::GetWindowLongPtrW(h, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a zero here also rules out a plain
  // border.
  EXPECT_EQ(style & WS_CAPTION, 0) << "no caption bar";
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(ex & WS_EX_APPWINDOW, 0);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << "no taskbar button";
  EXPECT_EQ(::GetClassLongPtrW(h, GCLP_HBRBACKGROUND), reinterpret_cast<LONG_PTR>(::GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(Narrow(std::wstring(L"Tamrik Uploader")), WindowText(h));
  // The window is never shown in this test: the icons come from handling kAfterShowing, not from
  // being visible.
  EXPECT_EQ(::SendMessageW(h, WM_GETICON, ICON_BIG, 0), 0) << "no icon before the first showing";
  ::SendMessageW(h, kAfterShowing, 0, 0);
  EXPECT_NE(::SendMessageW(h, WM_GETICON, ICON_BIG, 0), 0) << "ICON0 after it";
  EXPECT_NE(::SendMessageW(h, WM_GETICON, ICON_SMALL, 0), 0);
}

// The first showing paints the window without activating it (activation brings the input
// method up); the showing's follow-up then gives it the foreground and the keyboard focus.
TEST_F(MainWindowTest, TakesTheForegroundJustAfterItsFirstShowing) {
  // Something else has to hold the foreground first, or the test could not tell whether Show takes
  // it.
  const UniqueWindow other(::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                             nullptr, ::GetModuleHandleW(nullptr), nullptr));
  ::SetForegroundWindow(other.get());
  ASSERT_EQ(::GetForegroundWindow(), other.get());
  window_.Show();
  EXPECT_TRUE(::IsWindowVisible(window_.hwnd()));
  // No messages are pumped between Show and this check, so it sees only what Show does by itself.
  EXPECT_EQ(::GetForegroundWindow(), other.get()) << "not while it shows";
  ::SendMessageW(window_.hwnd(), kAfterShowing, 0, 0);
  // Under Wine the X server's focus events for the other window may still be on their way.
  EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == window_.hwnd(); }));
  const HWND focus = ::GetFocus();
  EXPECT_TRUE(focus == window_.hwnd() || ::IsChild(window_.hwnd(), focus)) << "the keyboard goes to the tool";
}

TEST_F(MainWindowTest, EveryControlStandsAtItsPlaceInCreationOrder) {
  // Before the first showing, what it shows whatever the settings, in table order: not the
  // buttons of the two pairs (the start shows one of each), not what is hidden or below the
  // lower edge.
  const std::vector<ControlId> shown_first = {
      ControlId::StatusImage, ControlId::CloseButton, ControlId::ParamsButton, ControlId::PortLabel,
      ControlId::HexLabel,    ControlId::BoardLabel,  ControlId::PortCombo,    ControlId::HexEdit,
      ControlId::BoardCombo,  ControlId::SiteLink,    ControlId::RefreshButton,
  };
  // The size is asserted first, so the indexes below stay in range; comparing by position then
  // checks the order as well.
  std::vector<HWND> children = ChildrenOf(window_.hwnd());
  ASSERT_EQ(children.size(), shown_first.size());
  for (std::size_t i = 0; i < shown_first.size(); ++i) EXPECT_EQ(children[i], window_.control(shown_first[i]));
  // A control that is not made yet has a null handle.
  EXPECT_EQ(window_.control(ControlId::FlashButton), nullptr);

  ::SendMessageW(window_.hwnd(), kAfterShowing, 0, 0);
  // Read again, as the controls made by the follow-up stand among the earlier ones at their table
  // places, not at the end.
  children = ChildrenOf(window_.hwnd());
  ASSERT_EQ(children.size(), kControls.size());
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlSpec& spec = kControls[i];
    SCOPED_TRACE(std::string(spec.name));
    HWND c = children[i];
    EXPECT_EQ(c, window_.control(spec.id)) << "creation order";
    EXPECT_EQ(::GetDlgCtrlID(c), static_cast<int>(spec.id));
    const RECT rc = RectInParent(c);
    EXPECT_EQ(rc.left, spec.left);
    EXPECT_EQ(rc.top, spec.top);
    // A link is checked for its place only; its width and height are not compared with the table.
    if (spec.kind != ControlKind::Link) {
      EXPECT_EQ(rc.right - rc.left, spec.width);
      EXPECT_EQ(rc.bottom - rc.top, spec.height);
    }
    // The style bit is read directly because IsWindowVisible also asks about the parent, which is
    // still hidden here, and would say no for every control.
    EXPECT_EQ((::GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE) != 0, spec.visible);
    const LONG_PTR style = ::GetWindowLongPtrW(c, GWL_STYLE);
    switch (spec.kind) {
      case ControlKind::ImageButton:
        EXPECT_EQ(ClassOf(c), L"Button");
        // Button types are numbers in the low bits, not separate flags, so they are masked out and
        // compared whole; the same goes for the label and list types below.
        EXPECT_EQ(style & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_EQ(WindowText(c), "") << "the caption is never drawn; it is the tooltip";
        break;
      case ControlKind::Label:
        EXPECT_EQ(ClassOf(c), L"Static");
        EXPECT_EQ(style & SS_TYPEMASK, SS_LEFTNOWORDWRAP) << "one line, cut at the edge";
        EXPECT_EQ(WindowText(c), ControlText(spec, Texts(Language::kRussian)));
        break;
      case ControlKind::DropDownList:
        EXPECT_EQ(ClassOf(c), L"ComboBox");
        // CBS_DROPDOWNLIST is 3, both low bits; testing for any of them would also accept
        // CBS_SIMPLE (1) and CBS_DROPDOWN (2).
        EXPECT_EQ(style & 3, CBS_DROPDOWNLIST);
        EXPECT_EQ(style & CBS_SORT, 0);
        break;
      case ControlKind::Edit:
        EXPECT_EQ(ClassOf(c), L"Edit");
        EXPECT_TRUE(::GetWindowLongPtrW(c, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(WindowText(c), "кинь на форму");
        break;
      case ControlKind::Link:
        EXPECT_EQ(WindowText(c), kSiteAddress);
        break;
      case ControlKind::Image:
        EXPECT_EQ(ClassOf(c), L"Static");
        break;
    }
    // Fonts: "MS Sans Serif" 8 points, bold where the design says so.
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, spec.bold);
  }
  for (ControlId list : {ControlId::BoardCombo, ControlId::PortCombo})
    EXPECT_EQ(::SendMessageW(window_.control(list), CB_GETMINVISIBLE, 0, 0), 8) << "at most 8 items open";
  EXPECT_GE(::SendMessageW(window_.control(ControlId::HexEdit), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE)
      << "the system's maximum";
  // The board list holds the five boards, "Uno" selected; the port list is empty.
  HWND boards = window_.control(ControlId::BoardCombo);
  ASSERT_EQ(::SendMessageW(boards, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(::SendMessageW(boards, CB_GETCURSEL, 0, 0), 0);
  // Every name fits the closed box beside its button, in the box's own font.
  RECT box{};
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(::GetComboBoxInfo(boards, &info));
  // The text area of the closed box, without the drop button.
  box = info.rcItem;
  {
    const WindowDc dc(boards);
    // A fresh DC has the system font, whose widths would say nothing about this box. The inner
    // scope puts the old font back before the DC is released.
    const SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(boards, WM_GETFONT, 0, 0)));
    for (int i = 0; i < 5; ++i) {
      // Room for 63 characters and the terminator. CB_GETLBTEXT is not told the size, so longer
      // board names need a larger buffer.
      wchar_t name[64] = {};
      ::SendMessageW(boards, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
      SIZE size{};
      ::GetTextExtentPoint32W(dc.get(), name, static_cast<int>(wcslen(name)), &size);
      EXPECT_LE(size.cx, box.right - box.left) << "board " << i << " is cut in the closed box";
    }
  }
  EXPECT_EQ(::SendMessageW(window_.control(ControlId::PortCombo), CB_GETCOUNT, 0, 0), 0);
}

// The design's button of each pair, or the other one shown before the first showing (the stored
// modes): made then, it takes its place in the table's order.
TEST(MainWindowTab, VisitsTheFocusableControlsInTableOrder) {
  for (const bool other_pair : {false, true}) {
    SCOPED_TRACE(other_pair ? "the other button of each pair" : "the design's");
    MainWindow window{Texts(Language::kRussian)};
    if (other_pair) {
      // Asked for before Show, when one button of each pair is not yet made; the choice has to
      // hold once they all exist.
      window.ShowButton(ControlId::AutoFlashButton, false);
      window.ShowButton(ControlId::FlashButton, true);
      window.ShowButton(ControlId::ConsoleShowButton, false);
      window.ShowButton(ControlId::ConsoleHideButton, true);
    }
    window.Show();
    ::SendMessageW(window.hwnd(), kAfterShowing, 0, 0);
    EXPECT_EQ(ChildrenOf(window.hwnd()).size(), kControls.size());
    std::vector<HWND> expected;
    for (const ControlSpec& spec : kControls) {
      const bool focusable = spec.kind == ControlKind::ImageButton || spec.kind == ControlKind::DropDownList ||
                             spec.kind == ControlKind::Edit;
      // IsWindowVisible needs the parent shown too, so this works only after Show. It leaves out
      // the hidden button of each pair.
      if (focusable && ::IsWindowVisible(window.control(spec.id))) expected.push_back(window.control(spec.id));
    }
    // Close, parameters, port list, hex edit, board list and refresh make six, and one button from
    // each of the two pairs makes eight.
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(other_pair, ::IsWindowVisible(window.control(ControlId::FlashButton)) != FALSE);
    EXPECT_EQ(!other_pair, ::IsWindowVisible(window.control(ControlId::AutoFlashButton)) != FALSE)
        << "made after the showing as last asked";
    // Starting from the last control makes the first step wrap round to the front, so the loop
    // checks the full circle.
    HWND current = expected.back();
    for (HWND next : expected) {
      current = ::GetNextDlgTabItem(window.hwnd(), current, FALSE);
      EXPECT_EQ(current, next);
    }
    EXPECT_EQ(::GetNextDlgTabItem(window.hwnd(), expected.front(), TRUE), expected.back()) << "Shift+Tab";
    PumpFor(20);
  }
}

// The offset is counted from the control's top left corner; the result is in screen coordinates,
// as MouseTo is given elsewhere.
POINT ScreenPointOf(HWND control, int dx, int dy) {
  RECT rc;
  ::GetWindowRect(control, &rc);
  return {rc.left + dx, rc.top + dy};
}

// Drags with real input from another thread: the system's move loop runs inside this
// thread's message handling until the button goes up.
void DragOnThread(POINT from, POINT to, const std::function<bool()>& done) {
  // Atomic because the input thread sets it while this thread polls it.
  std::atomic<bool> finished = false;
  std::thread input([&] {
    MouseTo(from.x, from.y);
    ::Sleep(100);
    MouseButton(true);
    ::Sleep(150);
    // A stop halfway, so the drag arrives as several moves and not one jump: from x 100 to 140 it
    // pauses at 120. The sleeps give the window's thread time to handle each step.
    MouseTo((from.x + to.x) / 2, (from.y + to.y) / 2);
    ::Sleep(100);
    MouseTo(to.x, to.y);
    ::Sleep(150);
    MouseButton(false);
    finished = true;
  });
  // The button going up is not enough: the window may reach its place a little later, so done is
  // polled too. If it never holds, the wait gives up and the caller's check fails.
  PumpUntil([&] { return finished.load() && done(); }, 5000);
  // The thread uses this function's locals by reference, so it must end before they do.
  input.join();
  PumpFor(50);
}

TEST_F(MainWindowTest, PressingTheBackgroundMovesTheWindowButPressingAControlDoesNot) {
  window_.Show();
  ::SetForegroundWindow(window_.hwnd());
  PumpFor(100);
  RECT before;
  ::GetWindowRect(window_.hwnd(), &before);
  // Measured from the position before any drag, so the background drag's 40 and 30 are right only
  // if the control presses before it moved nothing.
  const auto moved_by = [&](int dx, int dy) {
    RECT rc;
    ::GetWindowRect(window_.hwnd(), &rc);
    return rc.left == before.left + dx && rc.top == before.top + dy;
  };

  for (ControlId id : {ControlId::BoardLabel, ControlId::StatusImage, ControlId::AutoFlashButton}) {
    const POINT on = ScreenPointOf(window_.control(id), 5, 5);
    // There is no movement to wait for, so done is true at once and only the input has to finish;
    // the pumping after it would let a wrong move show.
    DragOnThread(on, {on.x + 30, on.y + 20}, [] { return true; });
    EXPECT_TRUE(moved_by(0, 0)) << "a press on " << SpecOf(id).name << " is the control's";
  }

  POINT background{60, 10};  // white, between the status picture and the close button
  // Makes sure no child lies under the point. This comes before ClientToScreen, as the lookup
  // takes client coordinates and the mouse takes screen ones.
  ASSERT_EQ(::ChildWindowFromPointEx(window_.hwnd(), background, CWP_SKIPINVISIBLE), window_.hwnd());
  ::ClientToScreen(window_.hwnd(), &background);
  DragOnThread(background, {background.x + 40, background.y + 30}, [&] { return moved_by(40, 30); });
  RECT after;
  ::GetWindowRect(window_.hwnd(), &after);
  EXPECT_TRUE(moved_by(40, 30)) << "moved by " << after.left - before.left << "," << after.top - before.top;
  EXPECT_EQ(after.right - after.left, 119) << "the size stays";
}

// Sends the parent the message a static control sends before it paints, then reads back the colour
// the parent set in the DC. No painting is needed, so the answer is the current state.
COLORREF LinkTextColour(MainWindow& window) {
  HWND link = window.control(ControlId::SiteLink);
  const WindowDc dc(link);
  ::SendMessageW(window.hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(link));
  return ::GetTextColor(dc.get());
}

// Read from the font the link holds now, so it tells whether hovering really swapped the font and
// not just the colour.
bool LinkUnderlined(MainWindow& window) {
  LOGFONTW lf{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window.control(ControlId::SiteLink), WM_GETFONT, 0, 0)),
               sizeof lf, &lf);
  return lf.lfUnderline != 0;
}

TEST_F(MainWindowTest, SiteLinkTurnsGreyAndUnderlinedWhileTheMouseIsOverIt) {
  window_.Show();
  PumpFor(50);
  EXPECT_EQ(LinkTextColour(window_), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_FALSE(LinkUnderlined(window_));

  const POINT on = ScreenPointOf(window_.control(ControlId::SiteLink), 4, 4);
  MouseTo(on.x, on.y);
  ASSERT_TRUE(PumpUntil([&] { return window_.link_hover(); }));
  EXPECT_EQ(LinkTextColour(window_), RGB(0x80, 0x80, 0x80));
  EXPECT_TRUE(LinkUnderlined(window_));

  // 40 pixels higher is off the link; colour and underline must both return, not only the hover
  // flag.
  MouseTo(on.x, on.y - 40);
  ASSERT_TRUE(PumpUntil([&] { return !window_.link_hover(); }));
  EXPECT_EQ(LinkTextColour(window_), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_FALSE(LinkUnderlined(window_));
}

TEST_F(MainWindowTest, AClickOnTheLinkHandsTheAddressToTheShell) {
  std::vector<std::wstring> opened;
  // Replaces the real opener, so the test records the address and starts no browser.
  window_.SetSiteOpener([&](const std::wstring& address) { opened.push_back(address); });
  window_.Show();
  PumpFor(50);
  const POINT on = ScreenPointOf(window_.control(ControlId::SiteLink), 4, 4);
  MouseTo(on.x, on.y);
  MouseButton(true);
  MouseButton(false);
  ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
  // Compared as a whole list, so an address already handed over twice fails as well.
  EXPECT_EQ(opened, std::vector<std::wstring>{L"https://tamrik.example"});
}

TEST_F(MainWindowTest, LabelsAreWhiteWithBlackText) {
  HWND label = window_.control(ControlId::HexLabel);
  // Kept outside the block because the returned brush is checked after the DC is released. The
  // brush fills the label's background, while the DC's background colour lies behind the letters,
  // so both must be white.
  LRESULT brush = 0;
  {
    const WindowDc dc(label);
    brush = ::SendMessageW(window_.hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()),
                           reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(::GetTextColor(dc.get()), RGB(0, 0, 0));
    EXPECT_EQ(::GetBkColor(dc.get()), RGB(255, 255, 255));
  }
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH)));
}

}  // namespace
}  // namespace tamrik::win32
