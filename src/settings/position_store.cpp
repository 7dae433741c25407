#include "settings/position_store.h"

namespace tamrik {

void PositionStore::LoadAtFirstShowing() {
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
