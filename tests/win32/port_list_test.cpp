// The port list on the system's own lists: the registry's list of serial ports and the device
// information of the Ports class, filled by the test as drivers fill them (serial_lab.h); the
// scan on its worker thread with a source that answers only when the test lets it; the
// system's device notices; the open list's width.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "doubles/fake_port_source.h"
#include "doubles/fake_settings_store.h"
#include "flash/board_table.h"
#include "ports/port_list.h"
#include "ports/port_scan_runner_win32.h"
#include "ports/port_source_win32.h"
#include "pump.h"
#include "support/serial_lab_fixture.h"
#include "ui/formatter_line.h"
#include "ui/main_window_win32.h"
#include "win32/drop_down_list_win32.h"
#include "win32/gdi_win32.h"
#include "win32/handle_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"
#include "window_event_recorder.h"

namespace tamrik::win32 {
namespace {

using testing::FakeSettingsStore;

class PortsOnDevices : public testing::SerialLabTest {
 protected:
  void SetUp() override { UseFreePorts({3, 5, 6, 10, 256, 257}); }
};

TEST_F(PortsOnDevices, TheSystemsListGivesThePortsInNumberOrderWithoutOpeningThem) {
  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddBusyPort(5));  // held by another program: it would not open
  ASSERT_TRUE(lab_.AddPort(256));
  ASSERT_TRUE(lab_.AddPort(257));  // a port the system has, but above the range
  std::vector<std::string> names;
  for (const SerialPort& port : SystemPortSource().List()) names.push_back(port.name);
  EXPECT_EQ(names, lab_.Listed({3, 5, 10, 256}));
}

// The system's device information names what is behind a port; a port without any keeps
// its bare name.
TEST_F(PortsOnDevices, DeviceInformationGivesEachPortItsDevice) {
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddPort(6));
  ASSERT_TRUE(lab_.AddPort(10));
  const std::string instance = "USB\\VID_1A86&PID_7523\\TAMRIK" + std::to_string(::GetCurrentProcessId());
  ASSERT_TRUE(lab_.AddDevice(6, instance, "USB\\VID_1A86&PID_7523&REV_0264", "USB-SERIAL CH340 (COM6)"));
  ASSERT_TRUE(lab_.AddDevice(10, "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", "FTDIBUS\\COMPORT&VID_0403&PID_6001",
                             "USB Serial Port (COM10)"));
  const std::vector<SerialPort> ports = SystemPortSource().List();
  const auto find = [&](const char* name) {
    for (const SerialPort& p : ports)
      if (p.name == name) return p;
    return SerialPort{};
  };
  EXPECT_EQ(find("COM6"), (SerialPort{"COM6", instance, "USB\\VID_1A86&PID_7523&REV_0264", "USB-SERIAL CH340 (COM6)"}));
  EXPECT_EQ(find("COM10").device_id, "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000");
  EXPECT_EQ(find("COM3"), (SerialPort{"COM3", "", "", ""}));
}

// The port list wired as the tool wires it: its scans run on a worker and end through the
// window's kPortsScanned; the box's tooltip names what is behind the selected port.
struct WiredPorts {
  explicit WiredPorts(MainWindow& window, std::shared_ptr<PortSource> source)
      : list(window.control(ControlId::PortCombo)), scans(window.hwnd(), std::move(source)),
        ports({list, scans, line, store, window.timers(), {},
               [&window](std::string_view label) { window.hints().SetText(window.control(ControlId::PortCombo), label); }},
              Texts(Language::kRussian)) {
    formatter.SetTemplate(TData("-P\\\\.\\%1 "));
    window.routes().Route<kPortsScanned>([this](WPARAM wp, const std::vector<SerialPort>& found) {
      ports.OnScanEnded(static_cast<std::uint32_t>(wp), found);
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
  FormatterLine line{formatter};
  PortScanRunnerWin32 scans;
  PortList ports;
};

TEST_F(PortsOnDevices, RefreshListsThePortsOfTheMomentAndSelectsTheStoredPort) {
  MainWindow window{Texts(Language::kRussian)};
  window.hints().MakeTooltips();
  WiredPorts w(window, std::make_shared<SystemPortSource>());
  HWND combo = window.control(ControlId::PortCombo);
  const auto shown = [&] { return WindowText(combo); };
  const auto tooltip = [&] { return testing::TooltipText(window.hints().TooltipOf(combo), combo); };

  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddBusyPort(5));  // held by another program, avrdude for one: listed all the same
  ASSERT_TRUE(lab_.AddDevice(10, "USB\\VID_2341&PID_0043\\TAMRIK" + std::to_string(::GetCurrentProcessId()),
                             "USB\\VID_2341&PID_0043&REV_0001", "Arduino Uno (COM10)"));
  w.store.Put("Init", "Port", "com10");  // written by hand
  ASSERT_TRUE(w.RefreshAndWait());
  std::vector<std::string> items = lab_.Listed({3, 5, 10});
  items.back() += " \xE2\x80\x94 Arduino Uno";
  EXPECT_EQ(w.Items(), items) << "by number, not by text";
  EXPECT_EQ(shown(), "COM10 \xE2\x80\x94 Arduino Uno");
  EXPECT_EQ(tooltip(), "Arduino Uno");
  EXPECT_EQ(w.formatter.line(), "-P\\\\.\\COM10 ") << "the bare name";

  ASSERT_TRUE(lab_.RemovePort(10));
  ASSERT_TRUE(w.RefreshAndWait());
  EXPECT_EQ(w.Items(), lab_.Listed({3, 5}));
  EXPECT_EQ(w.list.Selected(), -1);
  EXPECT_EQ(shown(), "") << "the box is blank";
  EXPECT_EQ(tooltip(), "");
  EXPECT_EQ(w.formatter.line(), "-P\\\\.\\ ");
  EXPECT_TRUE(w.store.writes().empty()) << "a refresh writes nothing";
  testing::PumpFor(20);
}

// A source whose list is given only when the test opens its gate, as a driver can hold the
// device information; it counts the scans running at once.
class GatedSource final : public PortSource {
 public:
  GatedSource()
      : entered_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), gate_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  bool WaitEntered() const { return ::WaitForSingleObject(entered_.get(), 10000) == WAIT_OBJECT_0; }
  void Open() { ::SetEvent(gate_.get()); }
  // Whether a scan has gone past the gate (opened, or the wait for it ran out).
  bool past_gate() const { return past_gate_; }
  int scans() const { return scans_; }
  int max_at_once() const { return max_at_once_; }

  std::vector<SerialPort> List() override {
    ++scans_;
    const int now = ++at_once_;
    for (int seen = max_at_once_; now > seen && !max_at_once_.compare_exchange_weak(seen, now);) {
    }
    ::SetEvent(entered_.get());
    // Bounded: a scan run on the window thread would otherwise hang the test, not fail it.
    ::WaitForSingleObject(gate_.get(), 15000);
    past_gate_ = true;
    --at_once_;
    return {testing::BarePort(3), testing::BarePort(7)};
  }

 private:
  UniqueKernelHandle entered_, gate_;
  std::atomic<int> scans_{0}, at_once_{0}, max_at_once_{0};
  std::atomic<bool> past_gate_{false};
};

// The start holds its scan until the window has been shown: no scan runs meanwhile, and the
// release runs it.
TEST(PortScanOnAWorker, AHeldScanRunsAtItsRelease) {
  MainWindow window{Texts(Language::kRussian)};
  auto source = std::make_shared<GatedSource>();
  WiredPorts w(window, source);
  w.scans.Hold();
  w.ports.Refresh();
  testing::PumpFor(100);
  EXPECT_EQ(source->scans(), 0) << "no scan while held";
  EXPECT_TRUE(w.ports.scanning());
  w.scans.Release();
  ASSERT_TRUE(source->WaitEntered());
  source->Open();
  ASSERT_TRUE(testing::PumpUntil([&] { return !w.ports.scanning(); }));
  EXPECT_EQ(w.Items(), (std::vector<std::string>{"COM3", "COM7"}));
  EXPECT_EQ(source->scans(), 1);
}

TEST(PortScanOnAWorker, SlowSourceLeavesTheWindowThreadFreeAndRefreshesMeanwhileGiveOneMoreScan) {
  MainWindow window{Texts(Language::kRussian)};
  auto source = std::make_shared<GatedSource>();
  WiredPorts w(window, source);
  w.store.Put("Init", "Port", "COM7");
  w.ports.Refresh();  // returns while the scan waits
  EXPECT_FALSE(source->past_gate()) << "the refresh waited for the scan";
  ASSERT_TRUE(source->WaitEntered());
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
  source->Open();
  ASSERT_TRUE(testing::PumpUntil([&] { return !w.ports.scanning(); }));
  EXPECT_EQ(w.Items(), (std::vector<std::string>{"COM3", "COM7"}));
  EXPECT_EQ(w.list.SelectedText(), "COM7");
  EXPECT_EQ(w.formatter.line(), "-P\\\\.\\COM7 ");
  EXPECT_EQ(source->scans(), 2) << "the refreshes during the scan gave one more";
  EXPECT_EQ(source->max_at_once(), 1);
}

// The system's notices that may concern a serial port reach the tool: a port's arrival and
// removal, and the bare "devices changed" (all a genuine Uno's driver gives); others do not,
// nor a device interface's, which the window does not register for.

TEST(PortNotices, EveryKindOfPortNoticeIsToldAndNothingElse) {
  MainWindow window{Texts(Language::kRussian)};
  testing::WindowEventRecorder events;
  window.SetEvents(&events);
  DEV_BROADCAST_PORT_W port{};
  port.dbcp_size = sizeof port;
  port.dbcp_devicetype = DBT_DEVTYP_PORT;
  DEV_BROADCAST_HDR volume{sizeof volume, DBT_DEVTYP_VOLUME, 0};
  DEV_BROADCAST_DEVICEINTERFACE_W interface_class{};
  interface_class.dbcc_size = sizeof interface_class;
  interface_class.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  const struct Case {
    const char* what;
    WPARAM event;
    const void* data;
    int notices;
  } cases[] = {
      {"port arrived", DBT_DEVICEARRIVAL, &port, 1},
      {"port removed", DBT_DEVICEREMOVECOMPLETE, &port, 1},
      {"COM-port interface arrived", DBT_DEVICEARRIVAL, &interface_class, 0},
      {"COM-port interface removed", DBT_DEVICEREMOVECOMPLETE, &interface_class, 0},
      {"devices changed", DBT_DEVNODES_CHANGED, nullptr, 1},
      {"port about to go", DBT_DEVICEREMOVEPENDING, &port, 0},
      {"volume arrived", DBT_DEVICEARRIVAL, &volume, 0},
      {"arrival without data", DBT_DEVICEARRIVAL, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.port_notices = 0;
    EXPECT_EQ(::SendMessageW(window.hwnd(), WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(c.data)), TRUE);
    EXPECT_EQ(events.port_notices, c.notices);
  }
  window.SetEvents(nullptr);
}

// The closed box keeps its 85 pixels (at 100 %); the open list is as wide as its longest item.
TEST(PortBox, TheOpenListIsWideEnoughForTheLongestItem) {
  MainWindow window{Texts(Language::kRussian)};
  window.Show();
  HWND combo = window.control(ControlId::PortCombo);
  ComboBoxList list(combo);
  const std::string longest = "COM12 \xE2\x80\x94 Prolific USB-to-Serial Comm Port";
  for (const std::string& item : {std::string("COM1 \xE2\x80\x94 порт компьютера"), longest, std::string("COM3")})
    list.Add(item);
  RECT box{};
  ::GetWindowRect(combo, &box);
  ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  const LRESULT dropped = ::SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0);
  ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  const std::wstring wide = Widen(longest);
  SIZE extent{};
  {
    const WindowDc dc(combo);
    const SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &extent);
  }
  EXPECT_EQ(box.right - box.left, ScaledRect(SpecOf(ControlId::PortCombo), window.dpi()).width) << "the closed box";
  EXPECT_GT(dropped, extent.cx) << "the open list";
  EXPECT_LT(dropped, extent.cx + ScaleToDpi(40, window.dpi()));
}

// The box's tooltip names what is behind the selected port. While the list is open the mouse
// is the list's, and the tooltip, which takes it as resting over the box, would cover the item
// under it: it shows over the closed box only, and again once the list has closed.
TEST(PortListTooltip, NoTooltipOverTheOpenListAndBackOnceItIsClosed) {
  MainWindow window{Texts(Language::kRussian)};
  window.Show();
  ::SetForegroundWindow(window.hwnd());
  window.hints().MakeTooltips();
  HWND combo = window.control(ControlId::PortCombo);
  for (const wchar_t* item : {L"COM3 \u2014 Arduino Uno", L"COM4 \u2014 CH340", L"COM5 \u2014 FTDI"})
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
  window.hints().SetText(combo, "Arduino Uno");
  HWND tip = window.hints().TooltipOf(combo);
  ASSERT_NE(tip, nullptr);
  RECT box;
  ::GetWindowRect(combo, &box);
  // The mouse rests there; the box also gets the moves, as on Windows, where the box holds
  // the mouse while its list is open (Wine gives them to the list).
  const auto rests_at = [&](int x, int y) {
    testing::MouseTo(x, y);
    POINT at{x, y};
    ::ScreenToClient(combo, &at);
    ::SendMessageW(combo, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    return testing::PumpUntil([&] { return ::IsWindowVisible(tip) != FALSE; }, 2500);
  };
  const auto away = [&] {
    testing::MouseTo(box.left + 400, box.top + 300);
    return testing::PumpUntil([&] { return !::IsWindowVisible(tip); }, 5000);
  };
  ASSERT_TRUE(rests_at(box.left + 30, box.top + 8)) << "over the closed box";
  ASSERT_TRUE(away());

  ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);  // the box tells its parent CBN_DROPDOWN
  ASSERT_TRUE(testing::PumpUntil([&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE; }));
  EXPECT_FALSE(rests_at(box.left + 30, box.bottom + 20)) << "over the open list's second item";
  EXPECT_FALSE(rests_at(box.left + 30, box.top + 8)) << "over the box while its list is open";

  ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);  // CBN_CLOSEUP
  ASSERT_TRUE(away());
  EXPECT_TRUE(rests_at(box.left + 30, box.top + 8)) << "back over the closed box";
  away();
}

}  // namespace
}  // namespace tamrik::win32
