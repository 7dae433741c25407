// The main window's outer rectangle as the position store sees it.
#pragma once

#include <windows.h>

#include "ui/position_store.h"

namespace tamrik::win32 {

class WindowRect final : public WindowRectView {
 public:
  explicit WindowRect(HWND hwnd) : hwnd_(hwnd) {}

  std::int32_t Left() const override { return Rect().left; }
  std::int32_t Top() const override { return Rect().top; }
  std::int32_t Width() const override { return Rect().right - Rect().left; }
  std::int32_t Height() const override { return Rect().bottom - Rect().top; }
  int Dpi() const override;
  void Place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;

 private:
  RECT Rect() const;

  HWND hwnd_;
};

// The monitors attached now, as the system reports them.
class MonitorAreas final : public ScreenAreas {
 public:
  std::vector<Screen> Screens() const override;
};

}  // namespace tamrik::win32
