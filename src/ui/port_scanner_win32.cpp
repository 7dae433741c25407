#include "ui/port_scanner_win32.h"

#include <string>
#include <vector>

#include "win32/handle_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

// A scan is started only after the previous one has posted its end, which is its last step:
// its thread is gone or going. The wait for it is bounded all the same.
constexpr DWORD kPreviousScanEndMs = 1000;

}  // namespace

void DevicePortScanner::Probe(const std::string& device_name, const std::function<void()>& while_open) {
  HANDLE raw = ::CreateFileW(Widen(device_name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return;
  const UniqueKernelHandle port(raw);  // closed once the report has been handled
  while_open();
}

PortScanRunnerWin32::~PortScanRunnerWin32() {
  // A scan still opening a slow port is not waited for: it ends by itself, and its post to
  // a window that is gone fails harmlessly (the payload is freed).
  worker_.Detach();
}

void PortScanRunnerWin32::Start(std::uint32_t scan_id) {
  worker_.JoinOrLetGo(kPreviousScanEndMs);
  worker_ = WorkerThread([target = target_, scanner = scanner_, scan_id] {
    PostOwned(target, kPortsScanned, scan_id, std::make_unique<std::vector<std::string>>(ScanNames(*scanner)));
  });
  // No thread to be had: the scan runs here, slow but right, and still ends by its post.
  if (!worker_.joinable())
    PostOwned(target_, kPortsScanned, scan_id, std::make_unique<std::vector<std::string>>(ScanNames(*scanner_)));
}

}  // namespace tamrik::win32
