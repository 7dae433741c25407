#include "ui/hint_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrik {
namespace {

// Short hints keep one line per line of their text and the short time at every scale; a text
// to read wraps at a width that grows with the scale, as the font does, and stays 30 s.
TEST(HintLayout, AShortHintNeverWrapsAndATextToReadWrapsAtAScaledWidth) {
  const struct {
    HintLook look;
    int dpi;
    HintLayout expected;
  } cases[] = {
      {HintLook::kShort, 96, {-1, 5000}},     {HintLook::kShort, 144, {-1, 5000}},
      {HintLook::kShort, 192, {-1, 5000}},    {HintLook::kReading, 96, {360, 30000}},
      {HintLook::kReading, 120, {450, 30000}}, {HintLook::kReading, 144, {540, 30000}},
      {HintLook::kReading, 192, {720, 30000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.look == HintLook::kShort ? " short" : " reading"));
    EXPECT_EQ(HintLayoutFor(c.look, c.dpi), c.expected);
  }
}

}  // namespace
}  // namespace tamrik
