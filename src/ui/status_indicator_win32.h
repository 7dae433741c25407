// The status indicator's Win32 side: the four animations from the program's resources, and
// the view that puts pictures on the status picture and texts into its tooltip.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

#include "ui/hint_manager_win32.h"
#include "ui/status_image_win32.h"
#include "ui/status_indicator.h"

namespace tamrik::win32 {

// STREAM0..STREAM4 (resource type 100); a missing one is empty. Module resources stay
// loaded for the life of the process, so the spans never dangle.
StatusIndicator::Streams LoadAnimationStreams();

class StatusImageView final : public StatusView {
 public:
  StatusImageView(StatusImage& image, HintManager& hints) : image_(image), hints_(hints) {}
  void ShowPicture(std::span<const std::uint32_t> pixels, int width, int height) override {
    image_.ShowPicture(pixels, width, height);
  }
  // The text is also the picture's window text, so screen readers and other programs can
  // read the state.
  void SetHintText(std::string_view text, HintLook look) override {
    hints_.SetText(image_.hwnd(), text, look);
    image_.SetText(text);
  }
  void ShowProgressBar(const FlashProgress& progress) override { image_.ShowProgressBar(progress); }

 private:
  StatusImage& image_;
  HintManager& hints_;
};

}  // namespace tamrik::win32
