// A port source over ports the test sets: bare ports by number, or ports with device
// information. It counts the lists it has given.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ports/port_source.h"
#include "ports/serial_port.h"

namespace tamrik::testing {

// "COMn" with no device information.
inline SerialPort BarePort(int number) { return {"COM" + std::to_string(number), {}, {}, {}}; }

class FakePortSource : public PortSource {
 public:
  // Bare ports, listed in number order whatever the order given; numbers outside 1..256
  // stand for entries the system's list may hold but no port list shows.
  void SetPorts(std::initializer_list<int> numbers) {
    std::vector<std::string> entries;
    for (int n : numbers) entries.push_back("COM" + std::to_string(n));
    ports_.clear();
    for (const std::string& name : SystemPortNames(entries)) ports_.push_back({name, {}, {}, {}});
  }
  // Ports with their device information, as they are (in number order).
  void SetDevices(std::vector<SerialPort> ports) { ports_ = std::move(ports); }

  std::vector<SerialPort> List() override {
    ++lists_;
    return ports_;
  }
  int lists() const { return lists_; }

 private:
  std::vector<SerialPort> ports_;
  int lists_ = 0;
};

}  // namespace tamrik::testing
