// The port scanner over the system's serial devices: each device name is opened for reading
// and writing without sharing, so a port that another program holds open is passed over.
#pragma once

#include "ui/port_list.h"

namespace tamrik::win32 {

class DevicePortScanner final : public PortScanner {
 protected:
  void Probe(const std::string& device_name, const std::function<void()>& while_open) override;
};

}  // namespace tamrik::win32
