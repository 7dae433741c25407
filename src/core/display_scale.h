// The display scale's one rounding rule. The design is drawn for 96 DPI (100 %); at any other
// scale every length and place is the design's scaled by dpi / 96, rounded to the nearest
// pixel with halves away from zero. The window's layout (ui/main_window_layout) and its stored
// size (ui/position_store) both ask it.
#pragma once

#include <optional>
#include <span>

namespace tamrik {

inline constexpr int kDesignDpi = 96;

constexpr int ScaleToDpi(int length, int dpi) {
  const long long product = static_cast<long long>(length) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

// The design length of which `pixels` is the scaled length at `dpi`, if any of them is.
std::optional<int> DesignLengthAt(int pixels, int dpi, std::span<const int> design_lengths);

// A length laid out at one DPI, carried to another: the design's own length when it is one of
// the design lengths at `from_dpi`, so that hops between scales never add up rounding;
// otherwise the length scaled in proportion.
int RescaledLength(int pixels, int from_dpi, int to_dpi, std::span<const int> design_lengths);

}  // namespace tamrik
