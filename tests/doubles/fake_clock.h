// A test clock: timers that expire only when a test advances time.
//
// Advance() fires every expiry due within the step in time order (ties in start order),
// each at its own moment, so a handler that starts another timer sees the right now().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/timer.h"

namespace tamrik::testing {

class FakeClock : public TimerFactory {
 public:
  std::unique_ptr<OneShotTimer> CreateTimer(std::uint32_t interval_ms,
                                            std::function<void()> on_expiry) override {
    auto timer = std::make_unique<Timer>(*this, interval_ms, std::move(on_expiry));
    timers_.push_back(timer.get());
    return timer;
  }

  std::uint64_t now() const { return now_; }

  void Advance(std::uint64_t ms) {
    const std::uint64_t end = now_ + ms;
    for (;;) {
      Timer* next = nullptr;
      for (Timer* t : timers_) {
        if (t->running_ && t->due_ <= end && (next == nullptr || t->due_ < next->due_ ||
                                              (t->due_ == next->due_ && t->seq_ < next->seq_)))
          next = t;
      }
      if (next == nullptr) break;
      now_ = next->due_;
      next->running_ = false;
      next->on_expiry_();
    }
    now_ = end;
  }

  // The intervals of the timers running now, in the order they were made.
  std::vector<std::uint32_t> RunningIntervals() const {
    std::vector<std::uint32_t> out;
    for (const Timer* t : timers_)
      if (t->running_) out.push_back(t->interval_);
    return out;
  }

  // When each timer running now expires, in the order they were made.
  std::vector<std::uint64_t> RunningDue() const {
    std::vector<std::uint64_t> out;
    for (const Timer* t : timers_)
      if (t->running_) out.push_back(t->due_);
    return out;
  }

  // How many timers are running now.
  int RunningCount() const {
    int n = 0;
    for (const Timer* t : timers_) n += t->running_ ? 1 : 0;
    return n;
  }

 private:
  class Timer : public OneShotTimer {
   public:
    Timer(FakeClock& clock, std::uint32_t interval, std::function<void()> f)
        : clock_(clock), interval_(interval), on_expiry_(std::move(f)) {}
    ~Timer() override { std::erase(clock_.timers_, this); }
    void Start() override {
      if (running_) return;
      running_ = true;
      due_ = clock_.now_ + interval_;
      seq_ = clock_.next_seq_++;
    }
    void Stop() override { running_ = false; }
    bool IsRunning() const override { return running_; }
    void SetInterval(std::uint32_t ms) override { interval_ = ms; }

    FakeClock& clock_;
    std::uint32_t interval_;
    std::function<void()> on_expiry_;
    bool running_ = false;
    std::uint64_t due_ = 0;
    std::uint64_t seq_ = 0;
  };

  std::vector<Timer*> timers_;
  std::uint64_t now_ = 0;
  std::uint64_t next_seq_ = 0;
};

}  // namespace tamrik::testing
