// Writers of the picture files the program carries as resources: Windows bitmaps, icons and
// GIF89a animations.
#pragma once

#include <cstdint>
#include <vector>

namespace tamrik::artwork {

using Bytes = std::vector<std::uint8_t>;

// Pixels row by row from the top, 0xAARRGGBB with straight alpha.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

// A 32-bit uncompressed bottom-up bitmap file; the fourth byte of every pixel is 0.
Bytes EncodeBmp(const Image& image);

// An icon file with one 32-bit BGRA entry (bitmap with AND mask) per image, in the order given.
Bytes EncodeIco(const std::vector<Image>& images);

// GIF89a with one 256-entry global colour table and no transparency.
struct GifPicture {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // row by row from the top
};

struct GifTiming {
  bool loop = false;  // NETSCAPE2.0 extension with loop count 0 (for ever)
  int delay_cs = 0;   // per frame, hundredths of a second; with loop only
  int disposal = 1;   // disposal method per frame; with loop only
};

Bytes EncodeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                std::uint8_t background_index, const std::vector<GifPicture>& frames,
                const GifTiming& animation);

// GIF LZW compression of colour indices with an 8-bit minimum code size; returns the code
// stream packed least significant bit first (before splitting into sub-blocks).
Bytes CompressLzw(const std::vector<std::uint8_t>& indices);

// Picks a 256-entry palette for the given 0xRRGGBB pixels: all colours if they fit, otherwise
// median cut. Each entry is the box's dominant colour when that covers half its pixels (so
// flat fills such as the white background stay exact), else the box's mean.
std::vector<std::uint32_t> ChoosePalette(const std::vector<std::uint32_t>& pixels);
// Index of the nearest palette entry (squared RGB distance, the lowest index on a tie).
std::uint8_t NearestIndex(const std::vector<std::uint32_t>& palette, std::uint32_t rgb);

}  // namespace tamrik::artwork
