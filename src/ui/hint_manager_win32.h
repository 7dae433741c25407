// One tooltip window per hinted control, all with the look of HintSettings.
// The tooltip subclasses its control (TTF_SUBCLASS), so no mouse relaying is needed.
//
// A tooltip shows only after the mouse has rested on its control, so its window need not
// exist before the main window is first painted: controls are attached (their texts kept)
// first, and the windows made afterwards, each one a top-level window of its own.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/hint_manager.h"
#include "ui/main_window_layout.h"
#include "win32/handle_win32.h"

namespace tamrik::win32 {

class HintManager {
 public:
  HintManager() = default;
  ~HintManager();
  HintManager(const HintManager&) = delete;
  HintManager& operator=(const HintManager&) = delete;

  // Tooltips made from now on are laid out for `dpi`, and those made already are laid out
  // again (font, widest line, margins).
  void SetDpi(int dpi);
  // The control gets a tooltip with this text, made by the next MakeTooltips.
  void Attach(HWND control, std::string_view text);
  // Makes the tooltip windows not made yet.
  void MakeTooltips();
  // Before its tooltip is made, the text is kept for it, and so is its look.
  void SetText(HWND control, std::string_view text, HintLook look = HintLook::kShort);
  // A held tooltip is hidden and does not show until it is let go (a drop-down list's over
  // its open list, where the mouse is the list's).
  void Hold(HWND control, bool held);
  // The tooltip window of a control (null when it has none, or none yet).
  HWND TooltipOf(HWND control) const;

 private:
  struct Hint {
    HWND control;
    std::string text;
    HintLook look = HintLook::kShort;
    UniqueFont font;        // outlives its tooltip window
    UniqueWindow tooltip;
  };
  void Make(Hint& hint) const;
  void ApplyLooks(Hint& hint) const;
  // The width limit and the showing time of the hint's look at the current DPI.
  void ApplyLayout(const Hint& hint) const;
  std::vector<Hint> hints_;
  int dpi_ = kDesignDpi;
};

}  // namespace tamrik::win32
