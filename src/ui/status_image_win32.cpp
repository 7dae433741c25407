/*
 * Keeps a picture and a progress state for an owner-drawn STATIC control and paints both on
 * request. ShowPicture, ShowProgressBar and SetDpi store their values and invalidate the control;
 * the drawing itself waits for Draw, which lays down white, then the pixels, then the bar, so the
 * bar ends up on top.
 */
#include "ui/status_image_win32.h"

#include "win32/gdi_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {

StatusImage::StatusImage(HWND parent, int id, const PixelRect& rect, int dpi) : dpi_(dpi) {
  // SS_NOTIFY makes the control report clicks to its parent. For a child window the menu parameter
  // carries the control's id.
  hwnd_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, rect.left,
                            rect.top, rect.width, rect.height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

void StatusImage::SetDpi(const PixelRect& rect, int dpi) {
  // Set before the repaint, since Draw scales the bar by it.
  dpi_ = dpi;
  ::SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void StatusImage::ShowPicture(std::span<const std::uint32_t> pixels, int width, int height) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Both sides must be positive before count means anything. A span that is too short leaves the
  // last picture in place; a longer one is cut, so 50 × 50 takes its first 2500 pixels.
  if (width <= 0 || height <= 0 || pixels.size() < count) return;
  pixels_.assign(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count));
  format_ = TopDownFormat(width, height);
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void StatusImage::Draw(const DRAWITEMSTRUCT& item) const {
  ::FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (!pixels_.empty()) {
    const int width = format_.bmiHeader.biWidth;
    // Rows stored top down are marked by a negative biHeight: -50 stands for 50 rows.
    const int height = -format_.bmiHeader.biHeight;
    ::SetDIBitsToDevice(item.hDC, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                        static_cast<UINT>(height), pixels_.data(), &format_, DIB_RGB_COLORS);
  }
  if (progress_.phase == FlashPhase::kNone) return;
  const int bottom = item.rcItem.bottom;
  const int top = bottom - ScaleToDpi(ProgressBarLooks::kHeight, dpi_);
  const int left = ScaleToDpi(ProgressBarLooks::kLeft, dpi_);
  const int right = ScaleToDpi(ProgressBarLooks::kRight, dpi_);
  const RECT track{left, top, right, bottom};
  // Rounded down to whole pixels. At 96 DPI the track runs from 2 to 50, so 50 percent ends at 2 +
  // 48 * 50 / 100 = 26, and 1 percent still has no width.
  const RECT done{left, top, left + (right - left) * progress_.percent / 100, bottom};
  UniqueBrush track_brush(::CreateSolidBrush(ToColorRef(ProgressBarLooks::kTrackColour)));
  UniqueBrush done_brush(::CreateSolidBrush(ToColorRef(progress_.phase == FlashPhase::kWriting
                                                           ? ProgressBarLooks::kWritingColour
                                                           : ProgressBarLooks::kVerifyingColour)));
  ::FillRect(item.hDC, &track, track_brush.get());
  ::FillRect(item.hDC, &done, done_brush.get());
}

void StatusImage::SetText(std::string_view text) { ::SetWindowTextW(hwnd_, Widen(text).c_str()); }

void StatusImage::ShowProgressBar(const FlashProgress& progress) {
  if (progress == progress_) return;
  progress_ = progress;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

}  // namespace tamrik::win32
