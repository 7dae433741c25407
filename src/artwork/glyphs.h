// The glyphs of the 20 × 20 image buttons (and of their larger twins for higher display scales), as coverage masks; the caller colours them.
#pragma once

#include "artwork/raster.h"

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

// The glyph on a square of `side` pixels: the 20-unit drawing scaled by side / 20. At 20
// it is the drawing itself.
Mask GlyphMask(Glyph glyph, int side = kButtonSide);

}  // namespace tamrik::artwork
