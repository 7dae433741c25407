#include "ui/status_image_win32.h"

#include <cstring>

#include "win32/gdi_win32.h"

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
}

}  // namespace tamrik::win32
