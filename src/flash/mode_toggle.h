// A two-state mode shown by a pair of image buttons at one place, of which the visible one
// names the current mode (console shown or hidden, auto-flash or manual), kept in an integer
// setting that holds 1 or 0.
#pragma once

#include <cstdint>
#include <functional>

#include "core/data.h"
#include "settings/settings.h"

namespace tamrik {

class ModeToggle {
 public:
  // show_first/show_second make the first/second button of the pair visible or hidden.
  ModeToggle(SettingsStore& store, const SettingItem& setting, std::function<void(bool)> show_first,
             std::function<void(bool)> show_second)
      : store_(store),
        setting_(setting),
        show_first_(std::move(show_first)),
        show_second_(std::move(show_second)) {}

  // The first button shows for any value but 0, the second for any value but 1; so a value
  // other than 0 and 1 (a hand-edited setting) shows both and is neither mode.
  void Apply(const TData& v) {
    const std::int32_t value = ToInteger(v);
    show_first_(value != 0);
    state_ = value ^ 1;
    show_second_(state_ != 0);
  }

  // A click on a button of the pair: the mode is written to the setting first, then applied.
  template <typename Mode>
  void Pick(Mode mode) {
    const TData value(static_cast<std::int32_t>(mode));
    WriteSetting(store_, setting_, value);
    Apply(value);
  }

  // Whether the value applied last is this mode's.
  template <typename Mode>
  bool Is(Mode mode) const {
    return state_ == (static_cast<std::int32_t>(mode) ^ 1);
  }

  // The value applied last, XOR 1; 0 before the first Apply.
  std::int32_t state() const { return state_; }

 private:
  SettingsStore& store_;
  const SettingItem& setting_;
  std::function<void(bool)> show_first_;
  std::function<void(bool)> show_second_;
  std::int32_t state_ = 0;
};

}  // namespace tamrik
