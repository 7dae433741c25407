/*
 * Turns the numbered entries of the picture tables into plain pixel arrays, row by row. Each
 * function answers a bad number or size with an empty result before it draws, then paints a Canvas
 * and reads it back pixel by pixel. Buttons and status frames are flattened onto their background
 * colour, while icons keep their alpha.
 */
#include "artwork/program_pictures.h"

namespace tamrik::artwork {

std::vector<std::uint32_t> ButtonPixels(int n, int side) {
  std::vector<std::vector<std::uint32_t>> one = ButtonSetPixels(n, 1, side);
  // A bad number gives an empty set, on which front() must not be called.
  return one.empty() ? std::vector<std::uint32_t>() : std::move(one.front());
}

std::vector<std::vector<std::uint32_t>> ButtonSetPixels(int first, int count, int side) {
  std::vector<std::vector<std::uint32_t>> pictures;
  if (first < 0 || count <= 0 || first + count > static_cast<int>(kButtonPictures.size()) || side <= 0)
    return pictures;
  Mask mask(0, 0);
  for (int n = first; n < first + count; ++n) {
    const ButtonPicture& entry = kButtonPictures[static_cast<std::size_t>(n)];
    // The last mask serves again while the glyph stays the same: BITMAP3 to BITMAP6 take one gear
    // and four colourings. Testing n == first fills the empty mask on the first pass and keeps
    // index n - 1 from being read at n = 0.
    if (n == first || entry.glyph != kButtonPictures[static_cast<std::size_t>(n - 1)].glyph)
      mask = GlyphMask(entry.glyph, side);
    Canvas canvas(side, side);
    canvas.Paint(mask, FromRgb(entry.colour));
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) pixels.push_back(canvas.RgbOver(x, y, ButtonColours::kBackground));
    }
    pictures.push_back(std::move(pixels));
  }
  return pictures;
}

std::vector<std::vector<std::uint32_t>> StatusFrames(int n, int side) {
  if (n < 0 || n >= static_cast<int>(kStatusDrawings.size()) || side <= 0) return {};
  const StatusDrawing& entry = kStatusDrawings[static_cast<std::size_t>(n)];
  std::vector<std::vector<std::uint32_t>> frames;
  const Canvas chip = StatusChip(side);  // the same under every frame
  // A still picture runs once with k = -1, which StatusPicture takes as no bolt; lightning runs k
  // = 0 to 4.
  for (int k = entry.lightning ? 0 : -1; k < (entry.lightning ? kBoltFrames : 0); ++k) {
    const Canvas canvas = StatusPicture(chip, entry.mark, k);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) pixels.push_back(canvas.RgbOver(x, y, kStatusBackground));
    }
    frames.push_back(std::move(pixels));
  }
  return frames;
}

std::vector<std::uint32_t> IconPixels(int size) {
  if (size <= 0) return {};
  const Canvas canvas = IconPicture(size);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) pixels.push_back(canvas.Argb(x, y));
  }
  return pixels;
}

}  // namespace tamrik::artwork
