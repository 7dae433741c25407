/*
 * Restores the window's stored rectangle and writes it back. Loading applies the four stored
 * measures one by one, moves the window if too little of it lies on a screen, then adapts its
 * width and height to the dpi. Only then is shown_ set, and Save writes nothing before that, so a
 * window closed unshown leaves the stored values alone.
 */
#include "settings/position_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/display_scale.h"

namespace tamrik {
namespace {

std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// The distance between two spans on one axis, 0 when they touch or overlap.
std::int64_t Gap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  if (a1 <= b0) return b0 - a1;
  if (b1 <= a0) return a0 - b1;
  return 0;
}

// Into [low, high - size], or low where the size does not fit.
std::int32_t Fit(std::int64_t at, std::int64_t size, std::int64_t low, std::int64_t high) {
  // With size 800 in 0 to 1920 the last start is 1120, so 2500 becomes 1120. A size of 2000 makes
  // last negative, a range std::clamp does not allow, so low is taken and the left or top edge
  // stays in view.
  const std::int64_t last = high - size;
  return static_cast<std::int32_t>(last < low ? low : std::clamp(at, low, last));
}

}  // namespace

// No result means the window stays where it is: enough of it shows on one screen, or there are no
// screens. Parts on different screens are not added together.
std::optional<ScreenPoint> PlaceOnScreen(const ScreenRect& window, std::span<const Screen> screens) {
  // A window smaller than the minimum must lie on a screen whole.
  const std::int64_t need_x = std::clamp<std::int64_t>(window.right - window.left, 1, ScreenPlacement::kMinOnScreenPx);
  const std::int64_t need_y = std::clamp<std::int64_t>(window.bottom - window.top, 1, ScreenPlacement::kMinOnScreenPx);
  const Screen* nearest = nullptr;
  std::int64_t nearest_gap = std::numeric_limits<std::int64_t>::max();
  for (const Screen& s : screens) {
    const ScreenRect& b = s.bounds;
    if (Overlap(window.left, window.right, b.left, b.right) >= need_x &&
        Overlap(window.top, window.bottom, b.top, b.bottom) >= need_y)
      return std::nullopt;
    const std::int64_t dx = Gap(window.left, window.right, b.left, b.right);
    const std::int64_t dy = Gap(window.top, window.bottom, b.top, b.bottom);
    // Squared distance is enough for comparing. Each side is capped at 2^31 - 1, so the sum of two
    // squares stays below 2^63.
    const std::int64_t gap = std::min<std::int64_t>(dx, INT32_MAX) * std::min<std::int64_t>(dx, INT32_MAX) +
                             std::min<std::int64_t>(dy, INT32_MAX) * std::min<std::int64_t>(dy, INT32_MAX);
    // On a tie the screen listed first wins.
    if (gap < nearest_gap) {
      nearest_gap = gap;
      nearest = &s;
    }
  }
  if (nearest == nullptr) return std::nullopt;
  // The nearest screen is found by its full bounds, but the window is put in its work area, clear
  // of the taskbar.
  const ScreenRect& w = nearest->work;
  return ScreenPoint{Fit(window.left, window.right - window.left, w.left, w.right),
                     Fit(window.top, window.bottom - window.top, w.top, w.bottom)};
}

int LengthFromStore(int stored, int dpi, std::span<const int> design_lengths) {
  // A length that already fits the current dpi is kept before other scales are tried, or it could
  // be scaled a second time.
  if (DesignLengthAt(stored, dpi, design_lengths)) return stored;
  // Tries 100% to 300% of the design dpi in steps of 25%; the first match wins. A length that
  // matches at no scale is returned unchanged.
  for (int from = kDesignDpi; from <= 3 * kDesignDpi; from += kDesignDpi / 4)
    if (const std::optional<int> design = DesignLengthAt(stored, from, design_lengths)) return ScaleToDpi(*design, dpi);
  return stored;
}

void PositionStore::LoadAtFirstShowing(int dpi) {
  if (shown_) return;
  const std::string_view section = kPositionKeys.section;
  const auto& keys = kPositionKeys.keys;
  // Each measure's default is the window's value at the moment of its read: a missing key
  // yields the current value, and a value equal to the current one needs no applying.
  const auto load = [&](std::string_view key, std::int32_t current, auto apply) {
    const std::int32_t value = store_.ReadInteger(section, key, current);
    if (value != current) (window_.*apply)(value);
  };
  load(keys[0], window_.Left(), &WindowRectView::SetLeft);
  load(keys[1], window_.Top(), &WindowRectView::SetTop);
  load(keys[2], window_.Width(), &WindowRectView::SetWidth);
  load(keys[3], window_.Height(), &WindowRectView::SetHeight);
  // Read back from the window, which holds the outcome of the loads. The sums are 64-bit because a
  // stored left plus width may exceed 32 bits.
  const ScreenRect now{window_.Left(), window_.Top(), std::int64_t{window_.Left()} + window_.Width(),
                       std::int64_t{window_.Top()} + window_.Height()};
  if (const std::optional<ScreenPoint> to = PlaceOnScreen(now, screens_.Screens())) {
    if (to->left != now.left) window_.SetLeft(to->left);
    if (to->top != now.top) window_.SetTop(to->top);
  }
  if (const int width = LengthFromStore(window_.Width(), dpi, design_lengths_); width != window_.Width())
    window_.SetWidth(width);
  if (const int height = LengthFromStore(window_.Height(), dpi, design_lengths_); height != window_.Height())
    window_.SetHeight(height);
  shown_ = true;
}

void PositionStore::Save() {
  if (!shown_) return;
  const auto& [section, keys] = kPositionKeys;
  store_.WriteInteger(section, keys[0], window_.Left());
  store_.WriteInteger(section, keys[1], window_.Top());
  store_.WriteInteger(section, keys[2], window_.Width());
  store_.WriteInteger(section, keys[3], window_.Height());
}

}  // namespace tamrik
