#include "ui/image_button_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "win32/gdi_win32.h"

namespace tamrik::win32 {
namespace {
constexpr UINT_PTR kSubclassId = 1;
}  // namespace

HBITMAP LoadNumberedBitmap(int n) {
  const std::wstring name = L"BITMAP" + std::to_wstring(n);
  return static_cast<HBITMAP>(
      ::LoadImageW(::GetModuleHandleW(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

ImageButton::ImageButton(HWND parent, int id, int left, int top, int width, int height, int first_bitmap,
                         int image_count, bool visible) {
  const DWORD style = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW | (visible ? WS_VISIBLE : 0);
  hwnd_ = ::CreateWindowExW(0, L"BUTTON", L"", style, left, top, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                nullptr);
  for (int slot = 0; slot < image_count && slot < 4; ++slot)
    images_[static_cast<std::size_t>(slot)].reset(LoadNumberedBitmap(first_bitmap + slot));
  ::SetWindowSubclass(hwnd_, &ImageButton::Subclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

ImageButton::~ImageButton() {
  if (::IsWindow(hwnd_)) ::RemoveWindowSubclass(hwnd_, &ImageButton::Subclass, kSubclassId);
}

void ImageButton::Draw(const DRAWITEMSTRUCT& item) const {
  const ButtonState state{(item.itemState & ODS_DISABLED) != 0, (item.itemState & ODS_SELECTED) != 0, hover_};
  std::array<bool, 4> filled{};
  for (std::size_t i = 0; i < 4; ++i) filled[i] = static_cast<bool>(images_[i]);
  const int slot = PickImageSlot(state, filled);
  if (slot == kNoImage) return;
  DrawBitmap(item.hDC, images_[static_cast<std::size_t>(slot)].get(), 0, 0);
}

void ImageButton::SetHover(bool hover) {
  if (hover) RequestLeaveNotice(hwnd_);
  if (hover_ == hover) return;
  hover_ = hover;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK ImageButton::Subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<ImageButton*>(data);
  switch (msg) {
    case WM_MOUSEMOVE: {
      // While the button holds the capture, moves arrive from off the button as well.
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      self->SetHover(::PtInRect(&rc, pt) != FALSE);
      break;
    }
    case WM_MOUSELEAVE:
      self->SetHover(false);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      ::InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_ERASEBKGND:
      return 1;  // the image covers the whole button
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace tamrik::win32
