// The glyphs of the 20 × 20 image buttons, as coverage masks; the caller colours them.
#pragma once

#include "raster.h"

namespace tamrik::artwork {

inline constexpr int kButtonSide = 20;

enum class Glyph {
  kCross,          // close: hard-edged, no smoothing
  kGear,           // parameters
  kLetterA,        // auto-flash
  kLetterM,        // manual flash
  kConsole,        // show the console
  kConsoleStruck,  // hide the console
  kRefresh,        // refresh the port list
};

Mask GlyphMask(Glyph glyph);

}  // namespace tamrik::artwork
