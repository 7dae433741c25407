// The system's serial ports: the registry's list of the ports every serial driver has made
// (HARDWARE\DEVICEMAP\SERIALCOMM), and for each the device information of the Ports class
// (SetupAPI): its instance ID, hardware ID and friendly name. No port is opened.
#pragma once

#include "ports/serial_port.h"

namespace tamrik::win32 {

class SystemPortSource : public PortSource {
 public:
  std::vector<SerialPort> List() override;
};

}  // namespace tamrik::win32
