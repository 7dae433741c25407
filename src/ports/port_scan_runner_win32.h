// The runner that reads the system's port lists on a worker thread.
//
// Gathering the system's device information takes tens of milliseconds, more on a machine
// with many devices, and a misbehaving driver can hold it longer; so the scan runs on a
// worker that shares its source and posts what it found, and the window thread never waits
// for it longer than a moment.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "ports/port_scan_runner.h"
#include "ports/port_source.h"
#include "ports/serial_port.h"
#include "win32/messages_win32.h"
#include "win32/worker_thread_win32.h"

namespace tamrik::win32 {

// The ports a scan found, in number order (the list is in win32/messages_win32.h).
template <>
struct MessagePayload<kPortsScanned> : Owned<std::vector<SerialPort>> {};

// Each scan runs on a thread of its own and posts kPortsScanned to the window. The source
// is shared with every scan's thread, so a thread let go at the close keeps it alive.
class PortScanRunnerWin32 final : public PortScanRunner {
 public:
  PortScanRunnerWin32(HWND target, std::shared_ptr<PortSource> source) : target_(target), source_(std::move(source)) {}
  ~PortScanRunnerWin32() override;
  PortScanRunnerWin32(const PortScanRunnerWin32&) = delete;
  PortScanRunnerWin32& operator=(const PortScanRunnerWin32&) = delete;

  void Start(std::uint32_t scan_id) override;

  // While held, a scan asked for waits; Release starts the last one asked for. The start holds
  // its scan until the window has been shown: a worker running meanwhile slows the showing
  // (under Wine both threads wait on the one server).
  void Hold() { held_ = true; }
  void Release();

 private:
  HWND target_;
  std::shared_ptr<PortSource> source_;
  WorkerThread worker_;
  bool held_ = false;
  std::optional<std::uint32_t> waiting_scan_;
};

}  // namespace tamrik::win32
