#include "ui/status_image_win32.h"

#include <cstring>

#include "win32/gdi_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {

StatusImage::StatusImage(HWND parent, int id, int left, int top, int width, int height) {
  hwnd_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, left, top,
                                width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
}

void StatusImage::ShowPicture(std::span<const std::uint32_t> pixels, int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap copy(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!copy || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
  std::memcpy(bits, pixels.data(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  picture_ = std::move(copy);
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void StatusImage::Draw(const DRAWITEMSTRUCT& item) const {
  ::FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (picture_) DrawBitmap(item.hDC, picture_.get(), 0, 0);
  if (progress_.phase == FlashPhase::kNone) return;
  const int bottom = item.rcItem.bottom;
  const int top = bottom - ProgressBarLooks::kHeight;
  const int width = ProgressBarLooks::kRight - ProgressBarLooks::kLeft;
  const RECT track{ProgressBarLooks::kLeft, top, ProgressBarLooks::kRight, bottom};
  const RECT done{ProgressBarLooks::kLeft, top, ProgressBarLooks::kLeft + width * progress_.percent / 100, bottom};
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
