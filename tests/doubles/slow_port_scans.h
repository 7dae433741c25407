// A scan runner that answers late, on the test clock: each scan takes the ports the fake
// source lists at its start and hands them to the port list `delay_ms` later (at once,
// from inside Start, when the delay is 0). It counts the scans started and how many ran at
// the same time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/fake_port_source.h"
#include "ports/port_list.h"

namespace tamrik::testing {

class SlowPortScans : public PortScanRunner {
 public:
  using Deliver = std::function<void(std::uint32_t scan_id, std::span<const SerialPort> ports)>;

  SlowPortScans(FakeClock& clock, FakePortSource& source) : clock_(clock), source_(source) {}

  void set_delay_ms(std::uint32_t ms) { delay_ms_ = ms; }
  void set_deliver(Deliver deliver) { deliver_ = std::move(deliver); }

  void Start(std::uint32_t scan_id) override {
    ++started_;
    max_running_ = std::max(max_running_, ++running_);
    auto ports = std::make_shared<std::vector<SerialPort>>(source_.List());
    if (delay_ms_ == 0) return End(scan_id, *ports);
    auto timer = clock_.CreateTimer(delay_ms_, [this, scan_id, ports] { End(scan_id, *ports); });
    timer->Start();
    timers_.push_back(std::move(timer));
  }

  int started() const { return started_; }
  int running() const { return running_; }
  int max_running() const { return max_running_; }

 private:
  void End(std::uint32_t scan_id, const std::vector<SerialPort>& ports) {
    --running_;
    if (deliver_) deliver_(scan_id, ports);
  }

  FakeClock& clock_;
  FakePortSource& source_;
  std::uint32_t delay_ms_ = 0;
  Deliver deliver_;
  std::vector<std::unique_ptr<OneShotTimer>> timers_;
  int started_ = 0;
  int running_ = 0;
  int max_running_ = 0;
};

}  // namespace tamrik::testing
