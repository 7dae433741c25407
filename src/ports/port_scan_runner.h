// The port scan's worker, as the port list starts it: a scan runs away from the window thread,
// and what it found comes back through PortList::OnScanEnded on the window thread, with the id
// it was started with.
#pragma once

#include <cstdint>

namespace tamrik {

class PortScanRunner {
 public:
  virtual ~PortScanRunner() = default;
  virtual void Start(std::uint32_t scan_id) = 0;
};

}  // namespace tamrik
