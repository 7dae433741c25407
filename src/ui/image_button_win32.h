// The owner-drawn 20 × 20 image button: shows one bitmap for its state and nothing else.
// Hover is tracked on the control itself (subclassed); the parent forwards WM_DRAWITEM.
#pragma once

#include <windows.h>

#include <array>

#include "ui/image_button.h"
#include "win32/handle_win32.h"

namespace tamrik::win32 {

class ImageButton {
 public:
  // Loads BITMAP<first_bitmap> .. for `image_count` slots from the module's resources.
  ImageButton(HWND parent, int id, int left, int top, int width, int height, int first_bitmap, int image_count,
              bool visible);
  ~ImageButton();
  ImageButton(const ImageButton&) = delete;
  ImageButton& operator=(const ImageButton&) = delete;

  HWND hwnd() const { return hwnd_; }
  bool hover() const { return hover_; }
  void SetVisible(bool visible) { ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  static LRESULT CALLBACK Subclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void SetHover(bool hover);

  HWND hwnd_ = nullptr;  // a child: destroyed with its parent window
  std::array<UniqueBitmap, 4> images_;
  bool hover_ = false;
};

// Loads BITMAPn from the module's resources (null when missing).
HBITMAP LoadNumberedBitmap(int n);

}  // namespace tamrik::win32
