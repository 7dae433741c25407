// The port scan's rows of the performance table: the scan with no ports beyond the machine's
// own, and with three pseudo-terminal ports, beside 256 bare opens of device names that do
// not exist (what most of a scan's opens are), timed in turns in the same run.
// Usage: port_scan_bench.exe [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_table.h"
#include "ui/port_scanner_win32.h"
#include "win32/serial_lab.h"

namespace {

using tamrik::bench::NowMs;
using tamrik::bench::Samples;

void Time(Samples& samples, const std::function<void()>& work) {
  const double start = NowMs();
  work();
  samples.Add(NowMs() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  tamrik::testing::SerialLab lab;
  if (!lab.ok()) {
    std::printf("runs under Wine only (the ports are pseudo-terminals linked into the prefix)\n");
    return 1;
  }
  std::string own;
  for (int n : lab.WithOwnPorts({})) own += (own.empty() ? "COM" : ", COM") + std::to_string(n);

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
  const auto scan = [&] { scanner.Scan([](std::string_view) {}); };

  Samples bare, scan_none, scan_three;
  scan();  // warm up
  for (int i = 0; i < runs; ++i) {
    Time(bare, bare_opens);
    Time(scan_none, scan);
  }
  for (int n : {3, 10, 200}) {
    if (!lab.AddPort(n)) {
      std::printf("COM%d could not be made\n", n);
      return 1;
    }
  }
  scan();
  for (int i = 0; i < runs; ++i) {
    Time(bare, bare_opens);
    Time(scan_three, scan);
  }
  using tamrik::bench::PrintRow;
  using tamrik::bench::Ratio;
  const std::string anchor = "256 bare failed opens " + bare.Summary(1);
  PrintRow("Port scan, no ports but the machine's own (" + (own.empty() ? std::string("none") : own) + "; ms, " +
               std::to_string(runs) + " runs)",
           scan_none.Summary(1), anchor, Ratio(scan_none.Median(), bare.Median()), "within 2x the bare opens");
  PrintRow("Port scan, with COM3, COM10 and COM200 (ms)", scan_three.Summary(1), anchor,
           Ratio(scan_three.Median(), bare.Median()), "-");
  return 0;
}
