/*
 * Tests which image slot a button draws, from its state and from which of its four slots are
 * filled.
 */
#include <gtest/gtest.h>

#include "ui/image_button.h"

namespace tamrik {
namespace {

// A missing hover or pressed image falls back to the normal one, but only if that one is filled.
TEST(ImageButtonLook, StatePrecedenceAndFallbacks) {
  const std::array<bool, 4> all = {true, true, true, true};
  const std::array<bool, 4> three = {true, true, true, false};  // no disabled image
  const std::array<bool, 4> first_only = {true, false, false, false};
  const std::array<bool, 4> none = {false, false, false, false};
  struct Case {
    // Filled in the order disabled, pressed, hover.
    ButtonState state;
    std::array<bool, 4> filled;
    int slot;
  } cases[] = {
      {{false, false, false}, all, kNormalImage},
      {{false, false, true}, all, kHoverImage},
      {{false, true, false}, all, kPressedImage},
      {{false, true, true}, all, kPressedImage},  // pressed beats hover
      {{true, true, true}, all, kDisabledImage},  // disabled beats everything
      {{true, false, false}, three, kNoImage},    // disabled with no fourth image draws nothing
      {{false, true, true}, first_only, kNormalImage},
      {{false, false, true}, first_only, kNormalImage},
      {{false, false, false}, none, kNoImage},
      {{false, true, false}, none, kNoImage},
  };
  // The message gives the state but not the filled slots; rows that share a state differ in the
  // slot they expect.
  for (const Case& c : cases)
    EXPECT_EQ(PickImageSlot(c.state, c.filled), c.slot)
        << c.state.disabled << c.state.pressed << c.state.hover;
}

}  // namespace
}  // namespace tamrik
