#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "pump.h"
#include "ui/gif_decoder.h"
#include "ui/main_window_win32.h"
#include "ui/status_indicator.h"
#include "ui/status_indicator_win32.h"
#include "win32/gdi_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

using testing::PumpFor;

// The status picture and its tooltip wired to a real window, its timers and the resources.
class StatusIndicatorTest : public ::testing::Test {
 protected:
  MainWindow window_{Texts(Language::kRussian)};
  StatusImageView view_{window_.status_image(), window_.hints()};
  StatusIndicator status_{LoadAnimationStreams(), view_, window_.timers(), Texts(Language::kRussian)};

  // The tooltips as they are once the window has been shown.
  void SetUp() override { window_.hints().MakeTooltips(); }

  std::string HintText() {
    HWND image = window_.status_image().hwnd();
    return testing::TooltipText(window_.hints().TooltipOf(image), image);
  }

  // What the status picture paints, 50 × 50, as 0x00RRGGBB.
  std::vector<std::uint32_t> Painted() {
    std::vector<std::uint32_t> out;
    for (COLORREF c : testing::DrawnPixels(50, 50, ODT_STATIC, window_.status_image().hwnd(), 0,
                                           [&](const DRAWITEMSTRUCT& item) { window_.status_image().Draw(item); }))
      out.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    return out;
  }

  // WM_TIMER messages for the window over a while, by timer id.
  std::multiset<UINT_PTR> TimerMessagesFor(DWORD ms) {
    std::multiset<UINT_PTR> ids;
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (::GetTickCount64() < end) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER && msg.hwnd == window_.hwnd()) ids.insert(msg.wParam);
        ::DispatchMessageW(&msg);
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return ids;
  }
};

TEST_F(StatusIndicatorTest, ShowsTheFirstFrameOfEachAnimationWithItsText) {
  EXPECT_EQ(HintText(), "Есть изменения!") << "until the first status";
  const auto streams = LoadAnimationStreams();
  for (const StatusIndex status :
       {StatusIndex::kNoChanges, StatusIndex::kChanged, StatusIndex::kFlashing, StatusIndex::kDone}) {
    const std::size_t slot = SlotOf(status);
    SCOPED_TRACE(slot);
    ASSERT_FALSE(streams[slot].empty()) << "STREAM" << slot << " is in the resources";
    status_.ShowStatus(status);
    const auto decoded = DecodeGif(streams[slot]);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(Painted(), decoded->frames.front().pixels);
    EXPECT_EQ(HintText(), Texts(Language::kRussian)[kStatusTexts[slot]]);
  }
}

TEST_F(StatusIndicatorTest, OnlyTheLightningRunsATimer) {
  for (const StatusIndex still : {StatusIndex::kNoChanges, StatusIndex::kChanged, StatusIndex::kDone}) {
    status_.ShowStatus(still);
    EXPECT_TRUE(TimerMessagesFor(450).empty()) << "status " << SlotOf(still) << " is a still picture";
  }
  status_.ShowStatus(StatusIndex::kFlashing);
  const std::multiset<UINT_PTR> ids = TimerMessagesFor(1100);
  EXPECT_GE(ids.size(), 3u) << "five frames a second";
  EXPECT_LE(ids.size(), 6u);
  EXPECT_EQ(std::set<UINT_PTR>(ids.begin(), ids.end()).size(), 1u) << "one timer: the frame timer";
  status_.ShowStatus(StatusIndex::kDone);
  EXPECT_TRUE(TimerMessagesFor(450).empty()) << "the frame timer stops with the lightning";
}

// A failure's tooltip is a text to read: the control wraps it at the reading width, and it
// stays 30 s while the mouse rests on the picture. A status alone is a short hint again: one
// line per line of its text, 5 s.
TEST_F(StatusIndicatorTest, AFailuresTooltipWrapsAtAReadableWidthAndStaysLonger) {
  window_.Show();
  ::SetForegroundWindow(window_.hwnd());
  HWND image = window_.status_image().hwnd();
  HWND tip = window_.hints().TooltipOf(image);
  ASSERT_NE(tip, nullptr);
  const auto width_limit = [&] { return static_cast<int>(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0)); };
  const auto show_time = [&] { return static_cast<int>(::SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)); };
  status_.ShowStatus(StatusIndex::kNoChanges);
  EXPECT_EQ(width_limit(), -1);
  EXPECT_EQ(show_time(), 5000);

  // The longest advice there is, avrdude's line and the line about the whole output.
  const Texts ru(Language::kRussian);
  const std::string advice(ru[TextId::kAdviceProgrammer]);
  status_.ShowFailure(advice + "\navrdude: Can't find programmer id \"arduinox\"\n" + std::string(ru[TextId::kWholeOutput]));
  const int limit = ScaleToDpi(HintSettings::kReadingWidth, window_.dpi());
  EXPECT_EQ(width_limit(), limit);
  EXPECT_EQ(show_time(), HintSettings::kReadingTimeMs);

  RECT picture;
  ::GetWindowRect(image, &picture);
  testing::MouseTo(picture.left + 20, picture.top + 20);
  ASSERT_TRUE(testing::PumpUntil([&] { return ::IsWindowVisible(tip) != FALSE; }, 5000)) << "the tooltip shows";
  RECT shown;
  ::GetWindowRect(tip, &shown);
  TEXTMETRICW metrics{};
  SIZE one_line{};
  const std::wstring wide_advice = Widen(advice);
  {
    const WindowDc dc(tip);
    const SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(tip, WM_GETFONT, 0, 0)));
    ::GetTextMetricsW(dc.get(), &metrics);
    ::GetTextExtentPoint32W(dc.get(), wide_advice.c_str(), static_cast<int>(wide_advice.size()), &one_line);
  }
  ASSERT_GT(one_line.cx, 2 * limit) << "the advice alone is more than two lines wide";
  EXPECT_LE(shown.right - shown.left, limit + ScaleToDpi(16, window_.dpi())) << "no wider than the limit and its frame";
  // Three lines of its own, and the advice wraps onto at least two more.
  EXPECT_GE(shown.bottom - shown.top, 5 * metrics.tmHeight);

  testing::MouseTo(picture.left + 400, picture.top + 300);
  testing::PumpUntil([&] { return !::IsWindowVisible(tip); }, 5000);
  status_.ShowStatus(StatusIndex::kNoChanges);
  EXPECT_EQ(width_limit(), -1) << "a status alone is a short hint again";
  EXPECT_EQ(show_time(), 5000);
}

// Writes the window as it looks on the screen into a 24-bit BMP file.
void SaveWindowShot(HWND hwnd, const std::wstring& path) {
  RECT rc;
  ::GetWindowRect(hwnd, &rc);
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  const WindowDc screen(nullptr);
  const UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  const UniqueBitmap surface(::CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  const SelectedObject selected(dc.get(), surface.get());
  ::BitBlt(dc.get(), 0, 0, w, h, screen.get(), rc.left, rc.top, SRCCOPY);
  ::GdiFlush();
  const DWORD row = static_cast<DWORD>((w * 3 + 3) & ~3);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + row * static_cast<DWORD>(h);
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
  out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(row * static_cast<DWORD>(h)));
}

// Not a check: with TAMRIK_GALLERY set to a folder, writes pictures of the strip in each
// status, with each button of the two pairs, for people to look at (scripts/screenshot
// --gallery).
TEST(StatusIndicatorGallery, Gallery) {
  const wchar_t* folder = _wgetenv(L"TAMRIK_GALLERY");
  if (folder == nullptr) GTEST_SKIP() << "TAMRIK_GALLERY is not set";
  // The strip at the screen's scale (scripts/screenshot --gallery DIR --dpi N --language L),
  // its pictures drawn for it as the application has them drawn, its texts in the language.
  const wchar_t* language = _wgetenv(L"TAMRIK_GALLERY_LANGUAGE");
  const Texts texts(language != nullptr && std::wstring(language) == L"en" ? Language::kEnglish : Language::kRussian);
  MainWindow window(texts);
  StatusImageView view(window.status_image(), window.hints());
  StatusIndicator status(LoadAnimationStreams(), view, window.timers(), texts);
  window.hints().MakeTooltips();
  const int dpi = window.dpi();
  status.SetPictureSide(ScaledRect(SpecOf(ControlId::StatusImage), dpi).width);
  ::SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, ScaleToDpi(FormGeometry::kWidth, dpi),
                 ScaleToDpi(FormGeometry::kCollapsedHeight, dpi), SWP_NOMOVE | SWP_NOACTIVATE);
  window.Show();
  for (const StatusIndex shown : kStatuses) {
    // "changed" and "done" show the buttons' other halves
    const bool other_pair = shown == StatusIndex::kChanged || shown == StatusIndex::kDone;
    window.button(ControlId::AutoFlashButton).SetVisible(!other_pair);
    window.button(ControlId::FlashButton).SetVisible(other_pair);
    window.button(ControlId::ConsoleShowButton).SetVisible(!other_pair);
    window.button(ControlId::ConsoleHideButton).SetVisible(other_pair);
    status.ShowStatus(shown);
    if (shown == StatusIndex::kFlashing) PumpFor(420);  // the lightning's third frame
    PumpFor(150);
    SaveWindowShot(window.hwnd(), std::wstring(folder) + L"\\status" + std::to_wstring(SlotOf(shown)) + L".bmp");
  }
  // A hidden run writing, then verifying: the bar along the picture's lower edge.
  const struct {
    FlashProgress progress;
    const wchar_t* name;
  } bars[] = {{{FlashPhase::kWriting, 64}, L"writing"}, {{FlashPhase::kVerifying, 30}, L"verifying"}};
  for (const auto& bar : bars) {
    status.ShowStatus(StatusIndex::kFlashing);
    status.ShowProgress(bar.progress);
    PumpFor(570);
    SaveWindowShot(window.hwnd(), std::wstring(folder) + L"\\" + bar.name + L".bmp");
  }
  // The panel open, with its labels.
  status.ShowStatus(StatusIndex::kNoChanges);
  ::SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, ScaleToDpi(FormGeometry::kWidth, dpi),
                 ScaleToDpi(FormGeometry::kOpenHeight, dpi), SWP_NOMOVE | SWP_NOACTIVATE);
  PumpFor(150);
  SaveWindowShot(window.hwnd(), std::wstring(folder) + L"\\panel.bmp");
}

}  // namespace
}  // namespace tamrik::win32
