#include "ui/image_button_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "artwork/program_pictures.h"

#include "win32/gdi_win32.h"

namespace tamrik::win32 {
namespace {
constexpr UINT_PTR kSubclassId = 1;
}  // namespace

HBITMAP LoadNumberedBitmap(int n) {
  // The digits are ASCII: widened one by one (std::to_wstring would bring the wide printf
  // into the executable for this alone).
  const std::string digits = std::to_string(artwork::StoredButtonPicture(n));
  const std::wstring name = L"BITMAP" + std::wstring(digits.begin(), digits.end());
  return static_cast<HBITMAP>(
      ::LoadImageW(::GetModuleHandleW(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

namespace {

// A 32-bit top-down bitmap holding the pixels (0x00RRGGBB).
HBITMAP BitmapOf(const std::vector<std::uint32_t>& pixels, int side) {
  if (pixels.empty()) return nullptr;
  const BITMAPINFO format = TopDownFormat(side, side);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
  return bitmap;
}

}  // namespace

ImageButton::ImageButton(HWND parent, int id, const PixelRect& rect, int first_bitmap, int image_count,
                         bool visible, int dpi)
    : first_bitmap_(first_bitmap), image_count_(image_count), side_(rect.width), dpi_(dpi) {
  const DWORD style = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW | (visible ? WS_VISIBLE : 0);
  hwnd_ = ::CreateWindowExW(0, L"BUTTON", L"", style, rect.left, rect.top, rect.width, rect.height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                nullptr);
  ::SetWindowSubclass(hwnd_, &ImageButton::Subclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void ImageButton::LoadImages() {
  if (loaded_) return;
  loaded_ = true;
  for (UniqueBitmap& image : images_) image.reset();
  tried_ = {};
  // At 100 % a button shows one of its pictures at a time and most never show some of them
  // (the pressed one, the disabled one): each is loaded when first drawn.
  if (dpi_ == kDesignDpi) return;
  const std::vector<std::vector<std::uint32_t>> pictures = artwork::ButtonSetPixels(first_bitmap_, slots(), side_);
  for (std::size_t slot = 0; slot < pictures.size(); ++slot) images_[slot].reset(BitmapOf(pictures[slot], side_));
  tried_.fill(true);
}

HBITMAP ImageButton::Picture(int slot) {
  LoadImages();
  const auto i = static_cast<std::size_t>(slot);
  if (!tried_[i]) {
    tried_[i] = true;
    if (slot < slots()) images_[i].reset(LoadNumberedBitmap(first_bitmap_ + slot));
  }
  return images_[i].get();
}

void ImageButton::SetDpi(const PixelRect& rect, int dpi) {
  ::SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
  side_ = rect.width;
  dpi_ = dpi;
  loaded_ = false;  // loaded again at the next drawing
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

int ImageButton::picture_side() {
  BITMAP info{};
  HBITMAP normal = Picture(0);
  if (normal == nullptr || ::GetObjectW(normal, sizeof info, &info) == 0) return 0;
  return info.bmWidth;
}

ImageButton::~ImageButton() {
  if (::IsWindow(hwnd_)) ::RemoveWindowSubclass(hwnd_, &ImageButton::Subclass, kSubclassId);
}

void ImageButton::Draw(const DRAWITEMSTRUCT& item) {
  LoadImages();
  const ButtonState state{(item.itemState & ODS_DISABLED) != 0, (item.itemState & ODS_SELECTED) != 0, hover_};
  // A slot of the set whose picture has not been asked for yet counts as there; one that
  // could not be had does not, and the choice is made again without it.
  std::array<bool, 4> filled{};
  for (std::size_t i = 0; i < 4; ++i) filled[i] = static_cast<int>(i) < slots() && (!tried_[i] || images_[i]);
  for (;;) {
    const int slot = PickImageSlot(state, filled);
    if (slot == kNoImage) return;
    if (HBITMAP picture = Picture(slot)) return DrawBitmap(item.hDC, picture, 0, 0);
    filled[static_cast<std::size_t>(slot)] = false;
  }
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
