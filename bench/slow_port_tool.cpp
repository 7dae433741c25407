// The tool itself, built for bench/run with a serial port that is slow to open: its scanner
// waits before it probes one port, as opening a paired Bluetooth serial module waits for its
// radio link. TAMRIK_SLOW_PORT="N:MS" names the port's number and the wait in ms; without it
// nothing waits, and this is the tool as shipped.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/application_win32.h"
#include "ui/port_scanner_win32.h"

namespace {

class SlowPortScanner final : public tamrik::win32::DevicePortScanner {
 public:
  SlowPortScanner(int number, DWORD wait_ms) : device_(tamrik::PortDeviceName(number)), wait_ms_(wait_ms) {}

 protected:
  void Probe(const std::string& device_name, const std::function<void()>& while_open) override {
    if (device_name == device_) ::Sleep(wait_ms_);
    DevicePortScanner::Probe(device_name, while_open);
  }

 private:
  std::string device_;
  DWORD wait_ms_;
};

std::shared_ptr<tamrik::PortScanner> ScannerFromEnvironment() {
  char value[64] = {};
  const DWORD n = ::GetEnvironmentVariableA("TAMRIK_SLOW_PORT", value, sizeof value);
  const char* colon = n > 0 && n < sizeof value ? std::strchr(value, ':') : nullptr;
  if (colon == nullptr) return std::make_shared<tamrik::win32::DevicePortScanner>();
  return std::make_shared<SlowPortScanner>(std::atoi(value), static_cast<DWORD>(std::strtoul(colon + 1, nullptr, 10)));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  {
    tamrik::win32::Application app(ScannerFromEnvironment());
    app.Run();
  }
  return 0;
}
