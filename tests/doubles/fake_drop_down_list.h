// An in-memory drop-down list with the control's rules: unsorted, first item selected when
// an item is added while none is selected, an out-of-range selection selects nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/drop_down_list.h"

namespace tamrik::testing {

class FakeDropDownList : public DropDownList {
 public:
  FakeDropDownList() = default;
  FakeDropDownList(std::initializer_list<std::string_view> items) {
    for (std::string_view t : items) Add(t);
  }

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Item(int index) const override { return items_.at(static_cast<std::size_t>(index)); }
  int Selected() const override { return selected_; }
  void Select(int index) override { selected_ = index >= 0 && index < Count() ? index : -1; }
  void Clear() override {
    items_.clear();
    selected_ = -1;
  }
  void Add(std::string_view text) override {
    items_.emplace_back(text);
    if (selected_ < 0) selected_ = 0;
  }

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
};

}  // namespace tamrik::testing
