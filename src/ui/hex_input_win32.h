// The HEX box's binding: the edit control's text and caret.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "ui/hex_input.h"

namespace tamrik::win32 {

class EditHexBox final : public HexBox {
 public:
  explicit EditHexBox(HWND edit) : edit_(edit) {}
  std::string Text() const override;
  // The caret (the selection) is read before the text is replaced and put back afterwards.
  // The control reports the change (EN_CHANGE) while the text is set.
  void SetText(std::string_view text) override;

 private:
  HWND edit_;
};

// The paths of a drop, in the shell's order, each whole however long it is.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace tamrik::win32
