// The status picture: shows the last picture handed to it at its top left corner, in its
// natural size, on white; reacts to clicks (STN_CLICKED to the parent).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "flash/avrdude_output.h"
#include "ui/main_window_layout.h"
#include "win32/handle_win32.h"

namespace tamrik::win32 {

class StatusImage {
 public:
  StatusImage(HWND parent, int id, const PixelRect& rect, int dpi);
  StatusImage(const StatusImage&) = delete;
  StatusImage& operator=(const StatusImage&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Keeps a copy of the picture (0x00RRGGBB pixels, rows top down) and repaints.
  void ShowPicture(std::span<const std::uint32_t> pixels, int width, int height);
  void Draw(const DRAWITEMSTRUCT& item) const;
  // The window text: not drawn, read by screen readers and by other programs.
  void SetText(std::string_view text);
  // The bar along the lower edge, over the picture; none for FlashPhase::kNone.
  void ShowProgressBar(const FlashProgress& progress);
  const FlashProgress& progress() const { return progress_; }
  // Laid out again for another DPI: its place and size, and the progress bar's.
  void SetDpi(const PixelRect& rect, int dpi);
  // The size of the picture on show (0 × 0 before the first).
  SIZE picture_size() const { return {format_.bmiHeader.biWidth, -format_.bmiHeader.biHeight}; }

 private:
  HWND hwnd_ = nullptr;  // a child: destroyed with its parent window
  std::vector<std::uint32_t> pixels_;  // drawn straight from here: no bitmap object per picture
  BITMAPINFO format_{};
  FlashProgress progress_;
  int dpi_;
};

// The progress bar's place and looks, in the picture's pixels at 96 DPI (scaled with the
// picture). The picture begins 2 pixels outside the window, so the bar runs along its
// visible part.
struct ProgressBarLooks {
  static constexpr int kLeft = 2;
  static constexpr int kRight = 50;
  static constexpr int kHeight = 3;
  static constexpr unsigned kTrackColour = 0xDCDCDC;
  static constexpr unsigned kWritingColour = 0x1E6FD9;    // blue: reads on the grey chip and the red lightning
  static constexpr unsigned kVerifyingColour = 0x2E9E44;  // green, as the check mark of "Готово."
};

}  // namespace tamrik::win32
