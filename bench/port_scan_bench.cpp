// Times the port scan on this machine: with no ports of its own beyond the machine's, and
// with three pseudo-terminal ports, beside 256 bare opens of device names that do not exist.
// Prints figures only.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ui/port_scanner_win32.h"
#include "win32/serial_lab.h"

namespace {

double NowMs() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency);
}

struct Figures {
  std::vector<double> ms;
  void Time(const std::function<void()>& work) {
    const double start = NowMs();
    work();
    ms.push_back(NowMs() - start);
  }
  void Print(const char* what) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %7.2f ms  min %7.2f  max %7.2f  (%zu runs)\n", what, ms[ms.size() / 2], ms.front(),
                ms.back(), ms.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  tamrik::testing::SerialLab lab;
  if (!lab.ok()) {
    std::printf("runs under Wine only (the ports are pseudo-terminals linked into the prefix)\n");
    return 1;
  }
  std::printf("ports of the machine itself:");
  for (int n : lab.WithOwnPorts({})) std::printf(" COM%d", n);
  std::printf("\n");

  // Names no port has: every open fails, as most of a scan's opens do.
  std::vector<std::wstring> missing;
  for (int n = 1001; n <= 1256; ++n) missing.push_back(L"\\\\.\\Com" + std::to_wstring(n));
  const auto bare_opens = [&] {
    for (const std::wstring& name : missing) {
      const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
  };
  tamrik::win32::DevicePortScanner scanner;
  int found = 0;
  const auto scan = [&] {
    found = 0;
    scanner.Scan([&](std::string_view) { ++found; });
  };

  Figures bare, scan_none, scan_three;
  scan();  // warm up
  for (int i = 0; i < runs; ++i) {
    bare.Time(bare_opens);
    scan_none.Time(scan);
  }
  const int found_none = found;
  for (int n : {3, 10, 200}) {
    if (!lab.AddPort(n)) {
      std::printf("COM%d could not be made\n", n);
      return 1;
    }
  }
  scan();
  for (int i = 0; i < runs; ++i) {
    bare.Time(bare_opens);
    scan_three.Time(scan);
  }
  bare.Print("256 bare failed CreateFileW opens");
  char label[64];
  std::snprintf(label, sizeof label, "scan, no lab ports (%d found)", found_none);
  scan_none.Print(label);
  std::snprintf(label, sizeof label, "scan, COM3, COM10, COM200 (%d found)", found);
  scan_three.Print(label);
  return 0;
}
