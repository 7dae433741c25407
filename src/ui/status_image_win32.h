// The status picture: shows the last picture handed to it at its top left corner, in its
// natural size, on white; reacts to clicks (STN_CLICKED to the parent).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "win32/handle_win32.h"

namespace tamrik::win32 {

class StatusImage {
 public:
  StatusImage(HWND parent, int id, int left, int top, int width, int height);
  StatusImage(const StatusImage&) = delete;
  StatusImage& operator=(const StatusImage&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Keeps a copy of the picture (0x00RRGGBB pixels, rows top down) and repaints.
  void ShowPicture(std::span<const std::uint32_t> pixels, int width, int height);
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  HWND hwnd_ = nullptr;  // a child: destroyed with its parent window
  UniqueBitmap picture_;
};

}  // namespace tamrik::win32
