// The port scanner over the system's serial devices, and the runner that scans on a worker
// thread.
//
// Each device name is opened for reading and writing without sharing, so a port that another
// program holds open is passed over. Opening a port can take seconds (a paired Bluetooth
// serial module), or not return for long at all on a misbehaving driver; so the scan runs on
// a worker that owns its scanner and posts what it found, and the window thread never waits
// for it longer than a moment.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/port_list.h"
#include "win32/worker_thread_win32.h"

namespace tamrik::win32 {

class DevicePortScanner : public PortScanner {
 protected:
  void Probe(const std::string& device_name, const std::function<void()>& while_open) override;
};

// Each scan runs on a thread of its own and posts kPortsScanned to the window. The scanner
// is shared with every scan's thread, so a thread let go at the close keeps it alive.
class PortScanRunnerWin32 final : public PortScanRunner {
 public:
  PortScanRunnerWin32(HWND target, std::shared_ptr<PortScanner> scanner)
      : target_(target), scanner_(std::move(scanner)) {}
  ~PortScanRunnerWin32() override;
  PortScanRunnerWin32(const PortScanRunnerWin32&) = delete;
  PortScanRunnerWin32& operator=(const PortScanRunnerWin32&) = delete;

  void Start(std::uint32_t scan_id) override;

 private:
  HWND target_;
  std::shared_ptr<PortScanner> scanner_;
  WorkerThread worker_;
};

}  // namespace tamrik::win32
