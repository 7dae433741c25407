// One-shot timers: the only kind of timer the program has.
//
// Started, a timer expires once, one interval after the start, and is stopped at that
// moment. Starting a running timer changes nothing (its pending expiry keeps its time);
// stopping discards a pending expiry. Expiries run on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tamrik {

class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // Takes effect at the next start.
  virtual void SetInterval(std::uint32_t interval_ms) = 0;
};

class TimerFactory {
 public:
  virtual ~TimerFactory() = default;
  virtual std::unique_ptr<OneShotTimer> CreateTimer(std::uint32_t interval_ms,
                                                    std::function<void()> on_expiry) = 0;
};

}  // namespace tamrik
