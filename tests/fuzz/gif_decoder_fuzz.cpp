// libFuzzer entry point for the GIF decoder: any byte string must decode without a fault, within the
// decoder's limits, and the result must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the background, so that the colour paths are exercised with varied values.
  const std::uint32_t background = size > 0 ? data[0] * 0x010101u : 0xFFFFFFu;
  const auto anim = tamrik::DecodeGif(std::span<const std::uint8_t>(data, size), background);
  if (!anim) return 0;
  const std::size_t screen = static_cast<std::size_t>(anim->width) * static_cast<std::size_t>(anim->height);
  if (anim->width <= 0 || anim->height <= 0 || anim->width > tamrik::GifLimits::kMaxScreenSide ||
      anim->height > tamrik::GifLimits::kMaxScreenSide) {
    std::abort();
  }
  if (anim->frames.size() * screen > tamrik::GifLimits::kMaxTotalPixels) std::abort();
  for (const tamrik::GifFrame& f : anim->frames) {
    if (f.pixels.size() != screen) std::abort();
    for (std::uint32_t p : f.pixels) {
      if (p > 0xFFFFFFu) std::abort();
    }
  }
  return 0;
}
