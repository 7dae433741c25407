#include "ports/port_scan_runner_win32.h"

#include <utility>

namespace tamrik::win32 {
namespace {

// A scan is started only after the previous one has posted its end, which is its last step:
// its thread is gone or going. The wait for it is bounded all the same.
constexpr DWORD kPreviousScanEndMs = 1000;

}  // namespace

PortScanRunnerWin32::~PortScanRunnerWin32() {
  // A scan still held up by a driver is not waited for: it ends by itself, and its post to a
  // window that is gone fails harmlessly (the payload is freed).
  worker_.Detach();
}

void PortScanRunnerWin32::Start(std::uint32_t scan_id) {
  if (held_) {
    waiting_scan_ = scan_id;
    return;
  }
  worker_.JoinOrLetGo(kPreviousScanEndMs);
  worker_ = WorkerThread([target = target_, source = source_, scan_id] {
    Post<kPortsScanned>(target, scan_id, std::make_unique<std::vector<SerialPort>>(source->List()));
  });
  // No thread to be had: the scan runs here and still ends by its post.
  if (!worker_.joinable())
    Post<kPortsScanned>(target_, scan_id, std::make_unique<std::vector<SerialPort>>(source_->List()));
}

void PortScanRunnerWin32::Release() {
  held_ = false;
  if (const std::optional<std::uint32_t> scan = std::exchange(waiting_scan_, std::nullopt)) Start(*scan);
}

}  // namespace tamrik::win32
