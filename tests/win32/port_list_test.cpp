// The port scanner and the port list on real serial devices: pseudo-terminals that Wine
// serves as COM ports (serial_lab.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_settings_store.h"
#include "pump.h"
#include "serial_lab.h"
#include "ui/drop_down_list_win32.h"
#include "ui/main_window_win32.h"
#include "ui/port_list.h"
#include "ui/port_scanner_win32.h"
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

TEST_F(PortsOnDevices, RefreshListsTheDevicesOfTheMomentAndSelectsTheStoredPort) {
  MainWindow window;
  ComboBoxList list(window.control(ControlId::PortCombo));
  FakeSettingsStore store;
  CommandFormatter formatter{{[&] { return list.SelectedText(); }, {}, {}}};
  formatter.SetTemplate(TData("-P\\\\.\\%1 "));
  DevicePortScanner scanner;
  PortList ports(list, scanner, formatter, store);
  const auto items = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Item(i));
    return out;
  };
  const auto shown = [&] { return WindowText(window.control(ControlId::PortCombo)); };

  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddBusyPort(5));  // held by another program
  store.Put("Init", "Port", "com10");  // written by hand
  ports.Refresh();
  EXPECT_EQ(items(), Listed({3, 10})) << "by number, not by text";
  EXPECT_EQ(shown(), "COM10");
  EXPECT_EQ(formatter.line(), "-P\\\\.\\COM10 ");

  ASSERT_TRUE(lab_.RemovePort(10));
  ports.Refresh();
  EXPECT_EQ(items(), Listed({3}));
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(shown(), "") << "the box is blank";
  EXPECT_EQ(formatter.line(), "-P\\\\.\\ ");

  ASSERT_TRUE(lab_.ReleaseBusyPort(5));
  ASSERT_TRUE(lab_.AddPort(10));
  ports.Refresh();
  EXPECT_EQ(items(), Listed({3, 5, 10}));
  EXPECT_EQ(shown(), "COM10");
  EXPECT_TRUE(store.writes().empty()) << "a refresh writes nothing";
  testing::PumpFor(20);
}

}  // namespace
}  // namespace tamrik::win32
