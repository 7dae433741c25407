// One-shot timers on the window thread, carried by SetTimer on one window. The window
// procedure hands WM_TIMER to Fire(); a timer is stopped before its handler runs.
#pragma once

#include <windows.h>

#include <map>

#include "core/timer.h"

namespace tamrik::win32 {

class WindowTimers : public TimerFactory {
 public:
  explicit WindowTimers(HWND hwnd) : hwnd_(hwnd) {}
  WindowTimers(const WindowTimers&) = delete;
  WindowTimers& operator=(const WindowTimers&) = delete;

  std::unique_ptr<OneShotTimer> CreateTimer(std::uint32_t interval_ms, std::function<void()> on_expiry) override;

  // WM_TIMER with this id. Returns false for ids that are not ours.
  bool Fire(UINT_PTR id);

 private:
  class Timer;
  HWND hwnd_;
  UINT_PTR next_id_ = 1;
  std::map<UINT_PTR, Timer*> timers_;
};

}  // namespace tamrik::win32
