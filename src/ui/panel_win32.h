// The main window's height, band and opacity, acted on through its native handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "ui/panel.h"

namespace tamrik::win32 {

class FormTools : public FormView {
 public:
  // The window is not owned; it must outlive these tools. `dpi` tells the DPI the window is
  // laid out for (by default the DPI of its screen).
  explicit FormTools(HWND window, std::function<int()> dpi = nullptr) : window_(window), dpi_(std::move(dpi)) {}

  // The design's height, scaled for the window's DPI.
  void SetWindowHeight(int height) override;
  void SetTopmost(bool topmost) override;
  // Makes the window layered (it stays so, also at 255). Where the system has no layered
  // windows it stays opaque.
  void SetOpacity(std::uint8_t alpha) override;

 private:
  HWND window_;
  std::function<int()> dpi_;
};

}  // namespace tamrik::win32
