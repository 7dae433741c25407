// The tool itself, built for bench/run with a port scan that is slow: its source waits before
// it reads the system's lists, as a misbehaving driver can hold the device information.
// TAMRIK_SLOW_PORT="N:MS" gives the wait in ms (N, a port number, is not used); without it
// nothing waits, and this is the tool as shipped.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "app/application_win32.h"
#include "ports/port_source_win32.h"

namespace {

class SlowPortSource final : public tamrik::win32::SystemPortSource {
 public:
  explicit SlowPortSource(DWORD wait_ms) : wait_ms_(wait_ms) {}
  std::vector<tamrik::SerialPort> List() override {
    ::Sleep(wait_ms_);
    return SystemPortSource::List();
  }

 private:
  DWORD wait_ms_;
};

std::shared_ptr<tamrik::PortSource> SourceFromEnvironment() {
  char value[64] = {};
  const DWORD n = ::GetEnvironmentVariableA("TAMRIK_SLOW_PORT", value, sizeof value);
  const char* colon = n > 0 && n < sizeof value ? std::strchr(value, ':') : nullptr;
  if (colon == nullptr) return std::make_shared<tamrik::win32::SystemPortSource>();
  return std::make_shared<SlowPortSource>(static_cast<DWORD>(std::strtoul(colon + 1, nullptr, 10)));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  {
    tamrik::win32::ProfileStore settings;
    const tamrik::Texts texts = tamrik::win32::ChosenTexts(settings);
    tamrik::win32::Application app(texts, std::move(settings), SourceFromEnvironment());
    app.Run();
  }
  return 0;
}
