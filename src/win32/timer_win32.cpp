#include "win32/timer_win32.h"

namespace tamrik::win32 {
namespace {
// The tick count moves in steps of 10-16 ms; a WM_TIMER may read a little early.
constexpr ULONGLONG kTickSlackMs = 16;
}  // namespace

class WindowTimers::Timer : public OneShotTimer {
 public:
  Timer(WindowTimers& owner, UINT_PTR id, std::uint32_t interval, std::function<void()> f)
      : owner_(owner), id_(id), interval_(interval), on_expiry_(std::move(f)) {}
  ~Timer() override {
    Stop();
    owner_.timers_.erase(id_);
  }
  void Start() override {
    if (running_) return;
    running_ = true;
    due_ = ::GetTickCount64() + interval_;
    ::SetTimer(owner_.hwnd_, id_, interval_, nullptr);
  }
  void Stop() override {
    if (!running_) return;
    running_ = false;
    ::KillTimer(owner_.hwnd_, id_);
  }
  bool IsRunning() const override { return running_; }
  void SetInterval(std::uint32_t ms) override { interval_ = ms; }

  void Expire() {
    // KillTimer leaves a WM_TIMER that was already queued: one from before a stop and
    // restart arrives early and is passed over; the running SetTimer fires again.
    if (!running_ || ::GetTickCount64() + kTickSlackMs < due_) return;
    Stop();
    on_expiry_();
  }

 private:
  WindowTimers& owner_;
  UINT_PTR id_;
  std::uint32_t interval_;
  std::function<void()> on_expiry_;
  bool running_ = false;
  ULONGLONG due_ = 0;
};

std::unique_ptr<OneShotTimer> WindowTimers::CreateTimer(std::uint32_t interval_ms, std::function<void()> on_expiry) {
  const UINT_PTR id = next_id_++;
  auto timer = std::make_unique<Timer>(*this, id, interval_ms, std::move(on_expiry));
  timers_[id] = timer.get();
  return timer;
}

bool WindowTimers::Fire(UINT_PTR id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second->Expire();
  return true;
}

}  // namespace tamrik::win32
