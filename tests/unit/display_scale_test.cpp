// The display scale's one rounding rule, which every size of the window and its stored size
// ask: a length of the 96-DPI design scaled by dpi / 96, rounded to the nearest pixel with
// halves away from zero.
#include "core/display_scale.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrik {
namespace {

struct ScaleCase {
  int length;
  int dpi;
  int expected;
};

TEST(ScaleToDpi, RoundsToTheNearestPixelWithHalvesAwayFromZero) {
  const ScaleCase cases[] = {
      {119, 96, 119},  {220, 96, 220}, {-2, 96, -2},            // 100 %: the design itself
      {119, 120, 149},                                          // 148.75
      {119, 144, 179},                                          // 178.5: half away from zero
      {119, 192, 238},  {56, 144, 84}, {212, 120, 265},
      {-2, 120, -3},                                            // -2.5: away from zero, as +2.5
      {-2, 144, -3},    {2, 120, 3},
      {119, 106, 131},                                          // 110 %: 131.4
      {119, 168, 208},                                          // 175 %: 208.25
      {0, 192, 0},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.dpi));
    EXPECT_EQ(ScaleToDpi(c.length, c.dpi), c.expected);
    EXPECT_EQ(ScaleToDpi(-c.length, c.dpi), -c.expected) << "negative places round as their mirror";
  }
}

}  // namespace
}  // namespace tamrik
