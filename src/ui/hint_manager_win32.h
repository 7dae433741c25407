// One tooltip window per hinted control, all with the look of HintSettings.
// The tooltip subclasses its control (TTF_SUBCLASS), so no mouse relaying is needed.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "win32/handle_win32.h"

namespace tamrik::win32 {

class HintManager {
 public:
  HintManager() = default;
  ~HintManager();
  HintManager(const HintManager&) = delete;
  HintManager& operator=(const HintManager&) = delete;

  void Attach(HWND control, std::string_view text);
  void SetText(HWND control, std::string_view text);
  // The tooltip window of a control (null when it has none).
  HWND TooltipOf(HWND control) const;

 private:
  struct Hint {
    HWND control;
    UniqueFont font;        // outlives its tooltip window
    UniqueWindow tooltip;
  };
  std::vector<Hint> hints_;
};

}  // namespace tamrik::win32
