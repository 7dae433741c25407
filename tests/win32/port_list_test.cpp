// The port scanner and the port list on real serial devices: pseudo-terminals that Wine
// serves as COM ports (serial_lab.h); the scan on its worker thread with a port that opens
// only when the test lets it; the system's port notices.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_settings_store.h"
#include "pump.h"
#include "serial_lab.h"
#include "ui/drop_down_list_win32.h"
#include "ui/main_window_win32.h"
#include "ui/port_list.h"
#include "ui/port_scanner_win32.h"
#include "win32/handle_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

using testing::FakeSettingsStore;
using testing::SerialLab;

// Open handles of this process, counted in the system's handle table (the process handle
// count call is a stub under Wine).
int OwnHandleCount() {
  struct Entry {
    USHORT process_id;
    USHORT back_trace_index;
    UCHAR type_index;
    UCHAR attributes;
    USHORT value;
    void* object;
    ULONG access;
  };
  struct Table {
    ULONG count;
    Entry entries[1];
  };
  using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll"), "NtQuerySystemInformation")));
  constexpr int kSystemHandleInformation = 16;
  constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<char> buf(1 << 16);
  LONG status;
  while ((status = query(kSystemHandleInformation, buf.data(), static_cast<ULONG>(buf.size()), nullptr)) ==
         kLengthMismatch)
    buf.resize(buf.size() * 2);
  if (status < 0) return -1;
  const auto* table = reinterpret_cast<const Table*>(buf.data());
  const auto pid = static_cast<USHORT>(::GetCurrentProcessId());
  int n = 0;
  for (ULONG i = 0; i < table->count; ++i) n += table->entries[i].process_id == pid;
  return n;
}

class PortsOnDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!lab_.ok()) GTEST_SKIP() << "serial devices are made under Wine only";
    for (int n : {3, 5, 10, 256, 257}) ASSERT_FALSE(lab_.IsOwnPort(n)) << "COM" << n << " is taken on this machine";
  }

  // The machine's own ports and these, in number order, as "<prefix><number>".
  std::vector<std::string> Listed(std::initializer_list<int> lab_ports, const char* prefix = "COM") const {
    std::vector<std::string> names;
    for (int n : lab_.WithOwnPorts(lab_ports)) names.push_back(prefix + std::to_string(n));
    return names;
  }

  SerialLab lab_;
};

TEST_F(PortsOnDevices, ScanReportsOpenPortsInNumberOrderUpTo256AndClosesEach) {
  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddBusyPort(5));
  ASSERT_TRUE(lab_.AddPort(256));
  ASSERT_TRUE(lab_.AddPort(257));  // a port the system has, but above the range

  DevicePortScanner scanner;
  const int before = OwnHandleCount();
  std::vector<std::string> reported;
  std::vector<int> handles_at_report;
  scanner.Scan([&](std::string_view name) {
    reported.emplace_back(name);
    handles_at_report.push_back(OwnHandleCount());
  });
  EXPECT_EQ(reported, Listed({3, 10, 256}, "Com"));
  EXPECT_EQ(OwnHandleCount(), before) << "every port is closed again";
  for (int h : handles_at_report) EXPECT_EQ(h, before + 1) << "only the reported port is open while it is reported";
}

// The port list wired as the tool wires it: its scans run on a worker and end through the
// window's kPortsScanned.
struct WiredPorts {
  explicit WiredPorts(MainWindow& window, std::shared_ptr<PortScanner> scanner)
      : list(window.control(ControlId::PortCombo)), scans(window.hwnd(), std::move(scanner)) {
    formatter.SetTemplate(TData("-P\\\\.\\%1 "));
    window.Route(kPortsScanned, [this](WPARAM wp, LPARAM lp) {
      ports.OnScanEnded(static_cast<std::uint32_t>(wp), *TakeOwned<std::vector<std::string>>(lp));
    });
  }
  std::vector<std::string> Items() const {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Item(i));
    return out;
  }
  // Refreshes and waits for the scan (and any asked for meanwhile) to end.
  bool RefreshAndWait() {
    ports.Refresh();
    return testing::PumpUntil([&] { return !ports.scanning(); });
  }

  ComboBoxList list;
  FakeSettingsStore store;
  CommandFormatter formatter{{[this] { return ports.Port(); }, {}, {}}};
  PortScanRunnerWin32 scans;
  PortList ports{list, scans, formatter, store};
};

TEST_F(PortsOnDevices, RefreshListsTheDevicesOfTheMomentAndSelectsTheStoredPort) {
  MainWindow window;
  WiredPorts w(window, std::make_shared<DevicePortScanner>());
  const auto shown = [&] { return WindowText(window.control(ControlId::PortCombo)); };

  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddBusyPort(5));  // held by another program
  w.store.Put("Init", "Port", "com10");  // written by hand
  ASSERT_TRUE(w.RefreshAndWait());
  EXPECT_EQ(w.Items(), Listed({3, 10})) << "by number, not by text";
  EXPECT_EQ(shown(), "COM10");
  EXPECT_EQ(w.formatter.line(), "-P\\\\.\\COM10 ");

  ASSERT_TRUE(lab_.RemovePort(10));
  ASSERT_TRUE(w.RefreshAndWait());
  EXPECT_EQ(w.Items(), Listed({3}));
  EXPECT_EQ(w.list.Selected(), -1);
  EXPECT_EQ(shown(), "") << "the box is blank";
  EXPECT_EQ(w.formatter.line(), "-P\\\\.\\ ");

  ASSERT_TRUE(lab_.ReleaseBusyPort(5));
  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(w.RefreshAndWait());
  EXPECT_EQ(w.Items(), Listed({3, 5, 10}));
  EXPECT_EQ(shown(), "COM10");
  EXPECT_TRUE(w.store.writes().empty()) << "a refresh writes nothing";
  testing::PumpFor(20);
}

// Ports 3 and 7 of which COM3 opens only when the test opens its gate, as a Bluetooth serial
// module opens its radio link; it counts the scans running at once.
class GatedScanner final : public PortScanner {
 public:
  GatedScanner()
      : entered_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), gate_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  bool WaitEntered() const { return ::WaitForSingleObject(entered_.get(), 10000) == WAIT_OBJECT_0; }
  void Open() { ::SetEvent(gate_.get()); }
  // Whether a scan has gone past COM3 (the gate opened, or the wait for it ran out).
  bool past_gate() const { return past_gate_; }
  int scans() const { return scans_; }
  int max_at_once() const { return max_at_once_; }

 protected:
  void Probe(const std::string& device_name, const std::function<void()>& while_open) override {
    if (device_name == PortDeviceName(1)) {
      ++scans_;
      const int now = ++at_once_;
      for (int seen = max_at_once_; now > seen && !max_at_once_.compare_exchange_weak(seen, now);) {
      }
    }
    if (device_name == PortDeviceName(3)) {
      ::SetEvent(entered_.get());
      // Bounded: a scan run on the window thread would otherwise hang the test, not fail it.
      ::WaitForSingleObject(gate_.get(), 15000);
      past_gate_ = true;
      while_open();
    }
    if (device_name == PortDeviceName(7)) while_open();
    if (device_name == PortDeviceName(kLastPortNumber)) --at_once_;
  }

 private:
  UniqueKernelHandle entered_, gate_;
  std::atomic<int> scans_{0}, at_once_{0}, max_at_once_{0};
  std::atomic<bool> past_gate_{false};
};

TEST(PortScanOnAWorker, SlowPortLeavesTheWindowThreadFreeAndRefreshesMeanwhileGiveOneMoreScan) {
  MainWindow window;
  auto scanner = std::make_shared<GatedScanner>();
  WiredPorts w(window, scanner);
  w.store.Put("Init", "Port", "COM7");
  w.ports.Refresh();  // returns while the scan waits at COM3
  EXPECT_FALSE(scanner->past_gate()) << "the refresh waited for the scan";
  ASSERT_TRUE(scanner->WaitEntered());
  EXPECT_TRUE(w.ports.scanning());
  EXPECT_EQ(w.list.Count(), 0);
  w.formatter.Compose();
  EXPECT_EQ(w.formatter.line(), "-P\\\\.\\COM7 ") << "meanwhile the stored port";

  // The window thread is free: a message sent from another thread returns.
  DWORD_PTR result = 0;
  std::atomic<bool> answered{false};
  WorkerThread sender([&] {
    answered = ::SendMessageTimeoutW(window.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
  });
  EXPECT_TRUE(testing::PumpUntil([&] { return answered.load(); }));
  sender.Join();

  w.ports.Refresh();
  w.ports.Refresh();
  scanner->Open();
  ASSERT_TRUE(testing::PumpUntil([&] { return !w.ports.scanning(); }));
  EXPECT_EQ(w.Items(), (std::vector<std::string>{"COM3", "COM7"}));
  EXPECT_EQ(w.list.SelectedText(), "COM7");
  EXPECT_EQ(w.formatter.line(), "-P\\\\.\\COM7 ");
  EXPECT_EQ(scanner->scans(), 2) << "the refreshes during the scan gave one more";
  EXPECT_EQ(scanner->max_at_once(), 1);
}

// The system's notice of a port arriving or leaving reaches the tool; other device notices
// do not.
class NoticeRecorder : public MainWindowEvents {
 public:
  void OnClick(ControlId) override {}
  void OnListPick(ControlId, int) override {}
  void OnHexEdited() override {}
  void OnFileDropped(const std::string&) override {}
  void OnCloseRequest() override {}
  void OnPortsChanged() override { ++notices; }
  int notices = 0;
};

TEST(PortNotices, ArrivalAndRemovalOfAPortAreToldAndNothingElse) {
  MainWindow window;
  NoticeRecorder events;
  window.SetEvents(&events);
  DEV_BROADCAST_PORT_W port{};
  port.dbcp_size = sizeof port;
  port.dbcp_devicetype = DBT_DEVTYP_PORT;
  DEV_BROADCAST_HDR volume{sizeof volume, DBT_DEVTYP_VOLUME, 0};
  DEV_BROADCAST_HDR interface_class{sizeof interface_class, DBT_DEVTYP_DEVICEINTERFACE, 0};
  const struct Case {
    const char* what;
    WPARAM event;
    const void* data;
    int notices;
  } cases[] = {
      {"port arrived", DBT_DEVICEARRIVAL, &port, 1},
      {"port removed", DBT_DEVICEREMOVECOMPLETE, &port, 1},
      {"port about to go", DBT_DEVICEREMOVEPENDING, &port, 0},
      {"volume arrived", DBT_DEVICEARRIVAL, &volume, 0},
      {"interface arrived", DBT_DEVICEARRIVAL, &interface_class, 0},
      {"devices changed", DBT_DEVNODES_CHANGED, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.notices = 0;
    EXPECT_EQ(::SendMessageW(window.hwnd(), WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(c.data)), TRUE);
    EXPECT_EQ(events.notices, c.notices);
  }
  window.SetEvents(nullptr);
}

}  // namespace
}  // namespace tamrik::win32
