/*
 * Finds the design length behind a laid-out one by scaling each candidate forward and comparing
 * pixels.
 */
#include "core/display_scale.h"

namespace tamrik {

std::optional<int> DesignLengthAt(int pixels, int dpi, std::span<const int> design_lengths) {
  for (const int length : design_lengths)
    if (ScaleToDpi(length, dpi) == pixels) return length;
  return std::nullopt;
}

int RescaledLength(int pixels, int from_dpi, int to_dpi, std::span<const int> design_lengths) {
  if (const std::optional<int> design = DesignLengthAt(pixels, from_dpi, design_lengths))
    return ScaleToDpi(*design, to_dpi);
  if (from_dpi <= 0) return pixels;
  const long long product = static_cast<long long>(pixels) * to_dpi;
  // Half the divisor rounds to nearest: 50 pixels from 144 to 96 DPI give (4800 + 72) / 144 = 33.
  return static_cast<int>((product + from_dpi / 2) / from_dpi);
}

}  // namespace tamrik
