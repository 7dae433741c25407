// The port scan's rows of the performance table: the scan (the system's list of serial ports
// and the device information) with no ports beyond the machine's own, and with three ports
// entered as drivers enter them, beside the 256 bare opens of device names that the scan made
// before (what most of its opens were), timed in turns in the same run; then a burst of 20
// device notices to a window with the port list: the scans it gave and the time until the
// list had settled.
// Usage: port_scan_bench.exe [RUNS]; exit code 1 when a row could not be measured.
#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_table.h"
#include "doubles/fake_settings_store.h"
#include "flash/board_table.h"
#include "ports/port_list.h"
#include "ports/port_scan_runner_win32.h"
#include "ports/port_source_win32.h"
#include "support/serial_lab.h"
#include "ui/formatter_line.h"
#include "ui/main_window_win32.h"
#include "win32/drop_down_list_win32.h"
#include "win32/messages_win32.h"

namespace {

using tamrik::bench::NowMs;
using tamrik::bench::Samples;

void Time(Samples& samples, const std::function<void()>& work) {
  const double start = NowMs();
  work();
  samples.Add(NowMs() - start);
}

// The system's ports, counting the lists it gives.
class CountingSource final : public tamrik::win32::SystemPortSource {
 public:
  std::vector<tamrik::SerialPort> List() override {
    ++lists_;
    return SystemPortSource::List();
  }
  int lists() const { return lists_; }

 private:
  std::atomic<int> lists_{0};
};

// The window's device notices reach the port list, as the tool wires them.
class Notices final : public tamrik::win32::MainWindowEvents {
 public:
  explicit Notices(tamrik::PortList& ports) : ports_(ports) {}
  void OnClick(tamrik::ControlId) override {}
  void OnListPick(tamrik::ControlId, int) override {}
  void OnHexEdited() override {}
  void OnCloseRequest() override {}
  void OnFileDropped(const std::string&) override {}
  void OnPortsChanged() override { ports_.OnDevicesChanged(); }

 private:
  tamrik::PortList& ports_;
};

void Pump(DWORD ms) {
  const double end = NowMs() + ms;
  MSG msg;
  while (NowMs() < end) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
}

// 20 "devices changed" notices 5 ms apart, as a plug gives several; the scans made and the
// time from the first and from the last notice to the list filled by the last scan.
int NoticeBurstRow() {
  using namespace tamrik;
  win32::MainWindow window{Texts(Language::kRussian)};
  auto source = std::make_shared<CountingSource>();
  win32::ComboBoxList list(window.control(ControlId::PortCombo));
  testing::FakeSettingsStore store;
  win32::PortScanRunnerWin32 scans(window.hwnd(), source);
  PortList* ports_ptr = nullptr;
  CommandFormatter formatter{{[&] { return ports_ptr->Port(); }, {}, {}}};
  FormatterLine line(formatter);
  PortList ports({list, scans, line, store, window.timers(), {}, {}}, Texts(Language::kRussian));
  ports_ptr = &ports;
  Notices notices(ports);
  window.SetEvents(&notices);
  double filled = 0;
  window.routes().Route<win32::kPortsScanned>([&](WPARAM wp, const std::vector<SerialPort>& found) {
    ports.OnScanEnded(static_cast<std::uint32_t>(wp), found);
    filled = NowMs();
  });
  constexpr int kNotices = 20;
  constexpr DWORD kApartMs = 5;
  const double first = NowMs();
  double last = first;
  for (int i = 0; i < kNotices; ++i) {
    ::SendMessageW(window.hwnd(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    last = NowMs();
    Pump(kApartMs);
  }
  Pump(PortListTiming::kNoticeQuietMs + 2000);  // every scan it gives has ended
  window.SetEvents(nullptr);
  using bench::Number;
  bench::Unmeasured unmeasured;
  bench::PrintRow("A burst of " + std::to_string(kNotices) + " device notices " + std::to_string(kApartMs) +
                      " ms apart (scans made; ms to the list settled)",
                  filled == 0 ? unmeasured.Because("no scan's list reached the window")
                              : Number(source->lists()) + " scan(s); " + Number(filled - last, 1) +
                                    " after the last notice, " + Number(filled - first, 1) + " after the first",
                  "quiet time " + Number(PortListTiming::kNoticeQuietMs), "", "one scan, shortly after the last");
  return unmeasured.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  tamrik::testing::SerialLab lab;
  if (!lab.ok()) {
    tamrik::bench::PrintRow("Port scan", "NOT MEASURED: runs under Wine only (the ports are pseudo-terminals linked "
                            "into the prefix)", "-", "-", "-");
    return 1;
  }
  std::string own;
  for (int n : lab.SystemListed()) own += (own.empty() ? "COM" : ", COM") + std::to_string(n);

  // Names no port has: every open fails, as most of the old scan's opens did.
  std::vector<std::wstring> missing;
  for (int n = 1001; n <= 1256; ++n) missing.push_back(L"\\\\.\\Com" + std::to_wstring(n));
  const auto bare_opens = [&] {
    for (const std::wstring& name : missing) {
      const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
  };
  tamrik::win32::SystemPortSource source;
  const auto scan = [&] { source.List(); };

  Samples bare, scan_none, scan_three;
  scan();  // warm up
  for (int i = 0; i < runs; ++i) {
    Time(bare, bare_opens);
    Time(scan_none, scan);
  }
  for (int n : {3, 10, 200}) {
    if (!lab.AddPort(n)) {
      tamrik::bench::PrintRow("Port scan, with COM3, COM10 and COM200",
                              "NOT MEASURED: COM" + std::to_string(n) + " could not be made", "-", "-", "-");
      return 1;
    }
  }
  lab.AddDevice(10, "USB\\VID_2341&PID_0043\\TAMRIKBENCH", "USB\\VID_2341&PID_0043&REV_0001", "Arduino Uno (COM10)");
  scan();
  for (int i = 0; i < runs; ++i) {
    Time(bare, bare_opens);
    Time(scan_three, scan);
  }
  using tamrik::bench::PrintRow;
  using tamrik::bench::Ratio;
  const std::string anchor = "256 bare failed opens (the old scan's) " + bare.Summary(1);
  PrintRow("Port scan (system's list and device information), no ports but the machine's own (" +
               (own.empty() ? std::string("none") : own) + "; ms, " + std::to_string(runs) + " runs)",
           scan_none.Summary(1), anchor, Ratio(scan_none.Median(), bare.Median()), "below the bare opens");
  PrintRow("Port scan, with COM3, COM10 (a device entered) and COM200 (ms)", scan_three.Summary(1), anchor,
           Ratio(scan_three.Median(), bare.Median()), "-");
  return NoticeBurstRow();
}
