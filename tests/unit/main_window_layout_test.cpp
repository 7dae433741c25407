// The window's layout at every display scale, by the one scaling rule (core/display_scale,
// tested in display_scale_test.cpp): the controls' places, the font, the window's lengths
// carried between scales, and where the window stands on a screen.
#include "ui/main_window_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tamrik {
namespace {

struct ScaleCase {
  int length;
  int dpi;
  int expected;
};

TEST(ScaledRect, At96DpiIsTheDesignExactly) {
  for (const ControlSpec& spec : kControls) {
    SCOPED_TRACE(std::string(spec.name));
    EXPECT_EQ(ScaledRect(spec, kDesignDpi), (PixelRect{spec.left, spec.top, spec.width, spec.height}));
  }
}

// Every DPI from 72 to 480, the common ones and the odd ones (110 %, 175 %) among them.
TEST(ScaledRect, IsTheDesignScaledWithinAPixelAndControlsThatMeetStillMeet) {
  for (int dpi = 72; dpi <= 480; ++dpi) {
    const double f = dpi / static_cast<double>(kDesignDpi);
    constexpr double kHalf = 0.5 + 1e-9;  // a half pixel, whatever the last bit of f * length
    for (const ControlSpec& a : kControls) {
      SCOPED_TRACE(std::string(a.name) + " at " + std::to_string(dpi));
      const PixelRect r = ScaledRect(a, dpi);
      EXPECT_LE(std::abs(r.left - a.left * f), kHalf);
      EXPECT_LE(std::abs(r.top - a.top * f), kHalf);
      EXPECT_LE(std::abs(r.width - a.width * f), 1.0);
      EXPECT_LE(std::abs(r.height - a.height * f), 1.0);
      for (const ControlSpec& b : kControls) {
        const PixelRect s = ScaledRect(b, dpi);
        if (a.left + a.width == b.left) {
          EXPECT_EQ(r.left + r.width, s.left) << "meets " << b.name;
        }
        // Side by side in the design (no overlap) stays side by side: a label's cut text never
        // runs into the next control.
        if (a.left + a.width <= b.left) {
          EXPECT_LE(r.left + r.width, s.left) << "left of " << b.name;
        }
        if (a.top + a.height <= b.top) {
          EXPECT_LE(r.top + r.height, s.top) << "above " << b.name;
        }
      }
    }
  }
}

TEST(FontPixels, IsTheDesignsElevenPixelsScaledByTheSameRule) {
  const ScaleCase cases[] = {{8, 96, 11}, {8, 120, 14}, {8, 144, 17}, {8, 192, 22}, {8, 106, 12}, {8, 168, 19}};
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi));
    EXPECT_EQ(FontPixels(c.length, c.dpi), c.expected);
    EXPECT_EQ(FontPixels(c.length, c.dpi), ScaleToDpi(FontPixels(c.length, kDesignDpi), c.dpi));
  }
}

TEST(RescaledLength, CarriesTheWindowsDesignLengthsExactlyAndOthersInProportion) {
  struct Case {
    int pixels, from, to, expected;
  };
  const Case cases[] = {
      {84, 144, 96, 56},    // the strip at 150 % back to 100 %
      {179, 144, 120, 149},  // the width: 179 * 120 / 144 would be 149.17, the rule gives 149 too
      {265, 120, 144, 318},  // the open panel: 212 at 125 % to 150 %
      {56, 96, 168, 98},     // 175 %
      {100, 96, 144, 150},   // a length the design does not have (a stored height): in proportion
      {119, 96, 96, 119},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixels) + " from " + std::to_string(c.from) + " to " + std::to_string(c.to));
    EXPECT_EQ(RescaledLength(c.pixels, c.from, c.to, kWindowDesignLengths), c.expected);
  }
  // Hops between scales come back to the design's lengths.
  int prev = kDesignDpi;
  int width = FormGeometry::kWidth;
  for (const int dpi : {120, 144, 168, 106, 192, 96}) {
    width = RescaledLength(width, prev, dpi, kWindowDesignLengths);
    EXPECT_EQ(width, ScaleToDpi(FormGeometry::kWidth, dpi)) << dpi;
    prev = dpi;
  }
}

TEST(CentredOrigin, DropsTheFractionTowardZero) {
  EXPECT_EQ(CentredOrigin(1280, 800, 119, 220).left, 580);
  EXPECT_EQ(CentredOrigin(1280, 800, 119, 220).top, 290);
  EXPECT_EQ(CentredOrigin(1025, 769, 119, 220).left, 453);
  EXPECT_EQ(CentredOrigin(100, 100, 119, 220).left, -9);   // -9.5 toward zero
  EXPECT_EQ(CentredOrigin(100, 100, 119, 220).top, -60);
}

}  // namespace
}  // namespace tamrik
