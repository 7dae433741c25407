// A portable GIF87a/GIF89a decoder that composes every frame of an animation into a full picture
// of the logical screen, the way the status indicator plays it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tamrik {

struct GifFrame {
  std::vector<std::uint32_t> pixels;  // width*height, 0x00RRGGBB, the whole logical screen as it looks after this frame
  std::uint32_t delay_ms = 0;         // delay from the graphic control extension × 10 (0 when absent); callers apply their own minimum
};

struct GifAnimation {
  int width = 0;
  int height = 0;
  std::vector<GifFrame> frames;
};

// Limits that keep a hostile file from exhausting memory or time.
struct GifLimits {
  static constexpr int kMaxScreenSide = 4096;                              // logical screen width/height
  static constexpr std::uint64_t kMaxTotalPixels = 16ull * 1024 * 1024;    // summed over all composed frames
  static constexpr std::size_t kMaxFrames = 65536;                         // bounds the per-frame overhead
};

// Decodes a GIF87a/GIF89a file and composes every frame over `background` (0xRRGGBB): each frame placed at its
// own position over the picture the earlier frames left, according to their disposal methods 0..3 (2 = restore the
// frame's rectangle to the background, i.e. transparent -> background shows; 3 = restore what was there before),
// local and global colour tables, transparency (transparent pixels let the earlier picture show through),
// interlaced images. Returns std::nullopt only when the header/logical screen is unusable; a file truncated or
// corrupt after that yields the frames decoded so far (a partly decoded frame keeps the pixels it got, as browsers do).
//
// Details a caller may meet:
// - the file's own background colour index is ignored (as browsers do): the canvas starts as `background`;
// - a colour index outside the colour table in force (or with no table at all) is drawn black;
// - disposal methods 4..7 are treated as 1 (leave in place);
// - frame rectangles are clipped to the logical screen;
// - a frame with corrupt LZW data keeps the pixels decoded before the fault, and decoding goes on with the next
//   block; an invalid LZW minimum code size, an unknown block, or the end of the data stops decoding;
// - decoding stops before a frame that would push the summed pixels of all frames over GifLimits::kMaxTotalPixels,
//   or the number of frames over GifLimits::kMaxFrames.
std::optional<GifAnimation> DecodeGif(std::span<const std::uint8_t> file, std::uint32_t background = 0xFFFFFF);

}  // namespace tamrik
