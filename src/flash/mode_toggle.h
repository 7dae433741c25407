// A two-state mode shown by a pair of image buttons at one place, of which the visible one
// names the current mode (console shown or hidden, auto-flash or manual).
#pragma once

#include <cstdint>
#include <functional>

#include "core/data.h"

namespace tamrik {

class ModeToggle {
 public:
  // show_first/show_second make the first/second button of the pair visible or hidden.
  ModeToggle(std::function<void(bool)> show_first, std::function<void(bool)> show_second)
      : show_first_(std::move(show_first)), show_second_(std::move(show_second)) {}

  // In this order: the first button is shown for any v other than 0; the state becomes
  // v XOR 1; the second button is shown when the state is not 0. A value other than 0 and 1
  // (a hand-edited setting) leaves both buttons shown and a state that is neither 0 nor 1.
  void Apply(const TData& v) {
    const std::int32_t value = ToInteger(v);
    show_first_(value != 0);
    state_ = value ^ 1;
    show_second_(state_ != 0);
  }

  // 0 before the first Apply.
  std::int32_t state() const { return state_; }

 private:
  std::function<void(bool)> show_first_;
  std::function<void(bool)> show_second_;
  std::int32_t state_ = 0;
};

}  // namespace tamrik
