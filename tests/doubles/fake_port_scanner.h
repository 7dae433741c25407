// A port scanner over a set of device names that open; it logs every probe, and knows which
// device is open while its report is handled.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ui/port_list.h"

namespace tamrik::testing {

class FakePortScanner : public PortScanner {
 public:
  // The ports present, by number; numbers outside 1..256 stand for devices never probed.
  void SetPorts(std::initializer_list<int> numbers) {
    present_.clear();
    for (int n : numbers) present_.insert(PortDeviceName(n));
  }

  const std::vector<std::string>& probed() const { return probed_; }
  // The device held open at this moment, empty when none.
  const std::string& open_device() const { return open_; }

 protected:
  void Probe(const std::string& device_name, const std::function<void()>& while_open) override {
    probed_.push_back(device_name);
    if (!present_.contains(device_name)) return;
    open_ = device_name;
    while_open();
    open_.clear();
  }

 private:
  std::set<std::string> present_;
  std::vector<std::string> probed_;
  std::string open_;
};

}  // namespace tamrik::testing
