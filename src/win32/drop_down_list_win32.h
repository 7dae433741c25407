// A drop-down list over a combo box in drop-down-list style. CB_SETCURSEL raises no
// CBN_SELCHANGE, so the tool's own selections never reach the user's-pick handling.
#pragma once

#include <windows.h>

#include "core/drop_down_list.h"

namespace tamrik::win32 {

class ComboBoxList final : public DropDownList {
 public:
  explicit ComboBoxList(HWND combo) : combo_(combo) {}
  int Count() const override;
  std::string Item(int index) const override;
  int Selected() const override;
  void Select(int index) override;
  void Clear() override;
  void Add(std::string_view text) override;

 private:
  HWND combo_;
};

}  // namespace tamrik::win32
