#include "ui/port_scanner_win32.h"

#include <windows.h>

#include "win32/handle_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {

void DevicePortScanner::Probe(const std::string& device_name, const std::function<void()>& while_open) {
  HANDLE raw = ::CreateFileW(Widen(device_name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return;
  const UniqueKernelHandle port(raw);  // closed once the report has been handled
  while_open();
}

}  // namespace tamrik::win32
