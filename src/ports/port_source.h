// The system's list of serial ports, with the device information it has for each. The binding
// is port_source_win32.
#pragma once

#include <vector>

#include "ports/serial_port.h"

namespace tamrik {

class PortSource {
 public:
  virtual ~PortSource() = default;
  // The ports in number order (SystemPortNames), each with what is known of its device.
  virtual std::vector<SerialPort> List() = 0;
};

}  // namespace tamrik
