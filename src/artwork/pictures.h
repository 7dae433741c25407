// The microchip pictures: the window icon and the frames of the status animations.
#pragma once

#include "artwork/raster.h"

namespace tamrik::artwork {

inline constexpr int kStatusSide = 50;
inline constexpr int kBoltFrames = 5;

enum class ChipMark {
  kNone,
  kExclamation,  // the firmware file has changed
  kCheck,        // flashing has finished
  kCross,        // flashing has failed
};

// The 50 × 50 status picture on a transparent background. `bolt` is -1 for none, else the
// frame 0..4 of the lightning. Another `side` draws the same picture scaled by side / 50.
Canvas StatusPicture(ChipMark mark, int bolt, int side = kStatusSide);
// The same in two steps, for drawing several pictures on one chip: the chip alone, then a
// picture drawn over a copy of it.
Canvas StatusChip(int side);
Canvas StatusPicture(const Canvas& chip, ChipMark mark, int bolt);

// The icon at one of its sizes (48, 32, 24 or 16, each with its own pixel-true drawing),
// transparent around the chip; any other size is the 48-pixel drawing scaled.
Canvas IconPicture(int size);

}  // namespace tamrik::artwork
