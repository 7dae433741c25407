#include "ui/position_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/display_scale.h"

namespace tamrik {
namespace {

std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

std::int64_t Gap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  if (a1 <= b0) return b0 - a1;
  if (b1 <= a0) return a0 - b1;
  return 0;
}

// Into [low, high - size], or low where the size does not fit.
std::int32_t Fit(std::int64_t at, std::int64_t size, std::int64_t low, std::int64_t high) {
  const std::int64_t last = high - size;
  return static_cast<std::int32_t>(last < low ? low : std::clamp(at, low, last));
}

}  // namespace

std::optional<ScreenPoint> PlaceOnScreen(const ScreenRect& window, std::span<const Screen> screens,
                                         std::int64_t drag_left, std::int64_t need) {
  const std::int64_t drag = std::min(window.left + std::max<std::int64_t>(drag_left, 0), window.right - 1);
  // A drag area smaller than the minimum must lie on a screen whole.
  const std::int64_t need_x = std::clamp<std::int64_t>(window.right - drag, 1, need);
  const std::int64_t need_y = std::clamp<std::int64_t>(window.bottom - window.top, 1, need);
  const Screen* nearest = nullptr;
  std::int64_t nearest_gap = std::numeric_limits<std::int64_t>::max();
  for (const Screen& s : screens) {
    const ScreenRect& b = s.bounds;
    if (Overlap(drag, window.right, s.work.left, s.work.right) >= need_x &&
        Overlap(window.top, window.bottom, s.work.top, s.work.bottom) >= need_y)
      return std::nullopt;
    const std::int64_t dx = Gap(window.left, window.right, b.left, b.right);
    const std::int64_t dy = Gap(window.top, window.bottom, b.top, b.bottom);
    const std::int64_t gap = std::min<std::int64_t>(dx, INT32_MAX) * std::min<std::int64_t>(dx, INT32_MAX) +
                             std::min<std::int64_t>(dy, INT32_MAX) * std::min<std::int64_t>(dy, INT32_MAX);
    if (gap < nearest_gap) {
      nearest_gap = gap;
      nearest = &s;
    }
  }
  if (nearest == nullptr) return std::nullopt;
  const ScreenRect& w = nearest->work;
  return ScreenPoint{Fit(window.left, window.right - window.left, w.left, w.right),
                     Fit(window.top, window.bottom - window.top, w.top, w.bottom)};
}

int LengthFromStore(int stored, int dpi, std::span<const int> design_lengths) {
  if (DesignLengthAt(stored, dpi, design_lengths)) return stored;
  for (int from = kDesignDpi; from <= 3 * kDesignDpi; from += kDesignDpi / 4)
    if (const std::optional<int> design = DesignLengthAt(stored, from, design_lengths)) return ScaleToDpi(*design, dpi);
  return stored;
}

void PositionStore::LoadAtFirstShowing() {
  if (shown_) return;
  const auto& [section, keys, dpi_key] = kPositionKeys;
  // A missing key reads as this (no window is 2^31 pixels anywhere).
  constexpr std::int32_t kMissing = std::numeric_limits<std::int32_t>::min();
  const std::int32_t left = store_.ReadInteger(section, keys[0], kMissing);
  const std::int32_t top = store_.ReadInteger(section, keys[1], kMissing);
  const std::int32_t width = store_.ReadInteger(section, keys[2], kMissing);
  const std::int32_t height = store_.ReadInteger(section, keys[3], kMissing);
  const std::int32_t stored_dpi = store_.ReadInteger(section, dpi_key, 0);
  const int dpi = window_.Dpi();
  const auto length = [&](std::int32_t stored) {
    return stored_dpi > 0 ? RescaledLength(stored, stored_dpi, dpi, design_.lengths)
                          : LengthFromStore(stored, dpi, design_.lengths);
  };
  // A missing measure keeps the window's value now. One step for all four (each move or resize
  // of a window costs the start a round of the system's messages): the size is given at the
  // scale of the screen the window is on, and a move onto a screen of another scale then
  // resizes it for that screen, which nothing undoes afterwards.
  struct Box {
    std::int32_t left, top, width, height;
    bool operator==(const Box&) const = default;
  };
  const Box was{window_.Left(), window_.Top(), window_.Width(), window_.Height()};
  const Box to{left == kMissing ? was.left : left, top == kMissing ? was.top : top,
               width == kMissing ? was.width : length(width), height == kMissing ? was.height : length(height)};
  if (to != was) window_.Place(to.left, to.top, to.width, to.height);
  // Read again: a move onto a screen of another scale has resized the window.
  const ScreenRect now{window_.Left(), window_.Top(), std::int64_t{window_.Left()} + window_.Width(),
                       std::int64_t{window_.Top()} + window_.Height()};
  if (const std::optional<ScreenPoint> on = PlaceOnScreen(now, screens_.Screens(), ScaleToDpi(design_.drag_left, dpi),
                                                         ScaleToDpi(ScreenPlacement::kMinOnScreenPx, dpi)))
    window_.Place(on->left, on->top, static_cast<std::int32_t>(now.right - now.left),
                  static_cast<std::int32_t>(now.bottom - now.top));
  shown_ = true;
}

void PositionStore::Save() {
  if (!shown_) return;
  const auto& [section, keys, dpi_key] = kPositionKeys;
  store_.WriteInteger(section, keys[0], window_.Left());
  store_.WriteInteger(section, keys[1], window_.Top());
  store_.WriteInteger(section, keys[2], window_.Width());
  store_.WriteInteger(section, keys[3], window_.Height());
  store_.WriteInteger(section, dpi_key, window_.Dpi());
}

}  // namespace tamrik
