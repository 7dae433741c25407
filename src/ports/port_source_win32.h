// The system's serial ports: the registry's list of the ports every serial driver has made
// (HARDWARE\DEVICEMAP\SERIALCOMM), and for each the device information of the Ports class
// (SetupAPI): its instance ID, hardware ID and friendly name. No port is opened.
//
// SetupAPI is not imported: each list that finds a port loads it (on the scan's worker) and
// lets it go at its end. The start, which shows the window before any scan has ended, and
// the idle program between scans do not carry it and the DLLs it brings. Without it the
// ports are listed all the same, without their device information.
#pragma once

#include "ports/port_source.h"
#include "ports/serial_port.h"

namespace tamrik::win32 {

class SystemPortSource : public PortSource {
 public:
  std::vector<SerialPort> List() override;
};

}  // namespace tamrik::win32
