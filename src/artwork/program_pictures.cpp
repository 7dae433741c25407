#include "artwork/program_pictures.h"

namespace tamrik::artwork {

std::vector<std::uint32_t> ButtonPixels(int n, int side) {
  if (n < 0 || n >= static_cast<int>(kButtonPictures.size()) || side <= 0) return {};
  const ButtonPicture& entry = kButtonPictures[static_cast<std::size_t>(n)];
  Canvas canvas(side, side);
  canvas.Paint(GlyphMask(entry.glyph, side), FromRgb(entry.colour));
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) pixels.push_back(canvas.RgbOver(x, y, ButtonColours::kBackground));
  }
  return pixels;
}

std::vector<std::vector<std::uint32_t>> StatusFrames(int n, int side) {
  if (n < 0 || n >= static_cast<int>(kStatusDrawings.size()) || side <= 0) return {};
  const StatusDrawing& entry = kStatusDrawings[static_cast<std::size_t>(n)];
  std::vector<std::vector<std::uint32_t>> frames;
  for (int k = entry.lightning ? 0 : -1; k < (entry.lightning ? kBoltFrames : 0); ++k) {
    const Canvas canvas = StatusPicture(entry.mark, k, side);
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
