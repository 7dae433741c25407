// The owner-drawn 20 × 20 image button: shows one bitmap for its state and nothing else.
// Hover is tracked on the control itself (subclassed); the parent forwards WM_DRAWITEM.
#pragma once

#include <windows.h>

#include <array>

#include "ui/image_button.h"
#include "ui/main_window_layout.h"
#include "win32/handle_win32.h"

namespace tamrik::win32 {

class ImageButton {
 public:
  // BITMAP<first_bitmap> .. for `image_count` slots: at 96 DPI the module's resources, at
  // any other DPI the same pictures drawn for it. They are loaded when the button is first
  // drawn: a button the start does not show (hidden, or under the collapsed panel) costs the
  // start nothing.
  ImageButton(HWND parent, int id, const PixelRect& rect, int first_bitmap, int image_count, bool visible, int dpi);
  ~ImageButton();
  ImageButton(const ImageButton&) = delete;
  ImageButton& operator=(const ImageButton&) = delete;

  HWND hwnd() const { return hwnd_; }
  bool hover() const { return hover_; }
  void SetVisible(bool visible) { ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  void Draw(const DRAWITEMSTRUCT& item);
  // Laid out again for another DPI: its place and size, and its pictures.
  void SetDpi(const PixelRect& rect, int dpi);
  // The side of the square its pictures have (loading them when not yet loaded).
  int picture_side();

 private:
  static LRESULT CALLBACK Subclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void SetHover(bool hover);

  // The pictures for the side and DPI it has now, unless loaded already: at 100 % none yet
  // (each is loaded from the resources when first drawn, Picture); at any other scale the
  // whole set, drawn for it.
  void LoadImages();
  // The picture in the slot, loaded when first asked for; null when the set has none there.
  HBITMAP Picture(int slot);
  int slots() const { return image_count_ < 4 ? image_count_ : 4; }

  HWND hwnd_ = nullptr;  // a child: destroyed with its parent window
  int first_bitmap_;
  int image_count_;
  int side_;
  int dpi_;
  bool loaded_ = false;
  std::array<UniqueBitmap, 4> images_;
  std::array<bool, 4> tried_{};  // the slot's picture was asked for (at 100 %)
  bool hover_ = false;
};

// Loads the picture of BITMAPn from the module's resources, stored once under the first
// number that shows it (null when missing).
HBITMAP LoadNumberedBitmap(int n);

}  // namespace tamrik::win32
