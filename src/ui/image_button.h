// Which image an image button shows. The button draws nothing but that image: no face,
// frame, focus mark or caption.
#pragma once

#include <array>

namespace tamrik {

enum ImageSlot : int { kNormalImage = 0, kHoverImage = 1, kPressedImage = 2, kDisabledImage = 3, kNoImage = -1 };

struct ButtonState {
  bool disabled = false;
  bool pressed = false;  // the mouse button is held down on it
  bool hover = false;    // the mouse is over it
};

// Precedence: disabled (fourth image or nothing), pressed (third, else first),
// hover (second, else first), otherwise the first; keyboard focus changes nothing.
// Returns the slot to draw, or kNoImage.
int PickImageSlot(const ButtonState& state, const std::array<bool, 4>& filled);

}  // namespace tamrik
