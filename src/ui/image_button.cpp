/*
 * Picks the slot from the state and the filled flags alone, so Draw can clear a flag and ask
 * again.
 */
#include "ui/image_button.h"

namespace tamrik {

int PickImageSlot(const ButtonState& state, const std::array<bool, 4>& filled) {
  const auto or_first = [&](int slot) {
    if (filled[static_cast<std::size_t>(slot)]) return slot;
    return filled[kNormalImage] ? static_cast<int>(kNormalImage) : static_cast<int>(kNoImage);
  };
  // Unlike the others, never falls back to the normal image: with only slots 0 to 2 filled,
  // disabled gives kNoImage.
  if (state.disabled) return filled[kDisabledImage] ? static_cast<int>(kDisabledImage) : static_cast<int>(kNoImage);
  if (state.pressed) return or_first(kPressedImage);
  if (state.hover) return or_first(kHoverImage);
  return or_first(kNormalImage);
}

}  // namespace tamrik
