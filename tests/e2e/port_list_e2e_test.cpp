// The port list of the real executable on real serial devices (pseudo-terminals that Wine
// serves as COM ports, entered into the system's lists as drivers enter them), read from the
// running window.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/serial_lab_fixture.h"
#include "support/tool_process.h"

namespace tamrik::testing {
namespace {

class ToolPorts : public SerialLabTest {
 protected:
  void SetUp() override { UseFreePorts({3, 4, 5, 7, 8, 10}); }

  // The machine's own ports and these, in number order.
  std::vector<std::wstring> Listed(std::initializer_list<int> lab_ports) const {
    return lab_.Listed<std::wstring>(lab_ports);
  }

  // A board's adapter on COM4 (a device with this instance ID, hardware ID and friendly name),
  // COM4 stored, and the tool started: its main window once the list shows COM4 selected as
  // "COM4 — <label>" (null, with a failure, otherwise).
  HWND StartOnCom4(ToolFolder& folder, std::optional<ToolProcess>& tool, const std::string& instance_id,
                   const std::string& hardware_id, const std::string& friendly_name, const std::wstring& label) {
    EXPECT_TRUE(lab_.AddPort(4));
    EXPECT_TRUE(lab_.AddDevice(4, instance_id, hardware_id, friendly_name + " (COM4)"));
    WriteFileBytes(folder.settings_file(), "[Init]\r\nPort=COM4\r\n");
    tool.emplace(folder, L"");
    HWND main = tool->WaitForWindow(kMainClass);
    if (main == nullptr) return nullptr;
    HWND ports = ControlOf(main, ControlId::PortCombo);
    EXPECT_TRUE(WaitUntil([&] { return SelectedItemOf(ports) == L"COM4 \u2014 " + label; }));
    return main;
  }
};

TEST_F(ToolPorts, StoredPortIsSelectedAtStartAndNothingIsWritten) {
  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddBusyPort(5));  // held by another program: listed, as the system lists it
  ToolFolder folder;
  const std::string settings = "[Init]\r\nPort=com10\r\n";  // written by hand
  WriteFileBytes(folder.settings_file(), settings);
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  HWND ports = ControlOf(main, ControlId::PortCombo);
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({3, 5, 10}); })) << "filled when the scan ends";
  EXPECT_EQ(SelectedItemOf(ports), L"COM10");
  EXPECT_EQ(FileBytes(folder.settings_file()), settings) << "nothing is written at startup";

  folder.AddAvrdude("exit 0\n");
  ClickStatus(main);
  ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == 1; }));
  EXPECT_NE(folder.AvrdudeStarts()[0].command_line.find(" -P\\\\.\\COM10 -b115200 "), std::string::npos)
      << folder.AvrdudeStarts()[0].command_line;
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

TEST_F(ToolPorts, PickIsStoredAndTheRefreshButtonFollowsTheDevices) {
  ASSERT_TRUE(lab_.AddPort(4));
  ASSERT_TRUE(lab_.AddPort(7));
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  HWND ports = ControlOf(main, ControlId::PortCombo);
  HWND refresh = ControlOf(main, ControlId::RefreshButton);
  ASSERT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4, 7}); }));
  EXPECT_EQ(::SendMessageW(ports, CB_GETCURSEL, 0, 0), 0) << "nothing stored: the first port";
  EXPECT_FALSE(folder.HasSettingsFile());

  // The user's pick: the selection, then its notification to the window.
  const std::vector<std::wstring> listed = ItemsOf(ports);
  const auto com7 = std::find(listed.begin(), listed.end(), L"COM7") - listed.begin();
  ::SendMessageW(ports, CB_SETCURSEL, static_cast<WPARAM>(com7), 0);
  ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(static_cast<int>(ControlId::PortCombo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(ports));
  ASSERT_TRUE(WaitUntil([&] { return folder.Read(L"Init", L"Port") == L"COM7"; }));

  ASSERT_TRUE(lab_.RemovePort(7));
  ::SendMessageW(refresh, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4}); }));
  EXPECT_EQ(::SendMessageW(ports, CB_GETCURSEL, 0, 0), -1) << "the stored port is gone: the box is blank";
  EXPECT_EQ(folder.Read(L"Init", L"Port"), L"COM7") << "kept until the user picks";

  ASSERT_TRUE(lab_.AddPort(7));
  ::SendMessageW(refresh, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return SelectedItemOf(ports) == L"COM7"; })) << "selected again once it is back";
  EXPECT_EQ(ItemsOf(ports), Listed({4, 7}));
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

// The system's notices that may concern a port (Wine sends none for its links: the test
// sends them), as Windows broadcasts them to every top-level window: a port's arrival or
// removal, and the bare "devices changed", which is all a genuine Uno's usbser driver gives.
void Announce(HWND main, WPARAM event, DWORD kind, const std::wstring& name = L"") {
  std::vector<char> block(sizeof(DEV_BROADCAST_PORT_W) + name.size() * sizeof(wchar_t));
  auto* header = reinterpret_cast<DEV_BROADCAST_HDR*>(block.data());
  header->dbch_size = static_cast<DWORD>(block.size());
  header->dbch_devicetype = kind;
  if (kind == DBT_DEVTYP_PORT) std::copy(name.begin(), name.end(), reinterpret_cast<DEV_BROADCAST_PORT_W*>(header)->dbcp_name);
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(main, WM_DEVICECHANGE, event, event == DBT_DEVNODES_CHANGED ? 0 : reinterpret_cast<LPARAM>(header),
                        SMTO_NORMAL, 5000, &result);
}

TEST_F(ToolPorts, EveryKindOfDeviceNoticeListsOrDropsThePortWithoutAClick) {
  ASSERT_TRUE(lab_.AddPort(4));
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  HWND ports = ControlOf(main, ControlId::PortCombo);
  ASSERT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4}); }));

  ASSERT_TRUE(lab_.AddPort(7));
  Announce(main, DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, L"COM7");  // a CH340's or an FTDI's driver
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4, 7}); })) << "the new board's port is listed";

  ASSERT_TRUE(lab_.RemovePort(7));
  Announce(main, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, L"COM7");
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4}); })) << "the removed one is gone";

  ASSERT_TRUE(lab_.AddPort(10));
  Announce(main, DBT_DEVNODES_CHANGED, 0);  // a genuine Uno's
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4, 10}); })) << "after the bare devices-changed";

  ASSERT_TRUE(lab_.RemovePort(10));
  Announce(main, DBT_DEVNODES_CHANGED, 0);
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4}); })) << "and gone after it";
  EXPECT_FALSE(folder.HasSettingsFile()) << "a scan writes nothing";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

// The stored board, unplugged and plugged into another USB socket, comes back on another
// number: the list follows it, stores it, and the next run goes there.
TEST_F(ToolPorts, TheBoardIsFollowedToItsNewNumber) {
  const std::string serial = "TAMRIKE2E" + std::to_string(::GetCurrentProcessId());
  ASSERT_TRUE(lab_.AddPort(3));
  ToolFolder folder;
  std::optional<ToolProcess> tool;
  HWND main = StartOnCom4(folder, tool, "USB\\VID_2341&PID_0043\\" + serial, "USB\\VID_2341&PID_0043&REV_0001",
                          "Arduino Uno", L"Arduino Uno");
  ASSERT_NE(main, nullptr);
  ASSERT_FALSE(HasFailure());
  HWND ports = ControlOf(main, ControlId::PortCombo);

  ASSERT_TRUE(lab_.RemovePort(4));
  lab_.RemoveDevice("USB\\VID_2341&PID_0043\\" + serial);
  Announce(main, DBT_DEVNODES_CHANGED, 0);
  ASSERT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({3}); }));
  EXPECT_EQ(::SendMessageW(ports, CB_GETCURSEL, 0, 0), -1);

  ASSERT_TRUE(lab_.AddPort(8));
  ASSERT_TRUE(lab_.AddDevice(8, "USB\\VID_2341&PID_0043\\" + serial, "USB\\VID_2341&PID_0043&REV_0001", "Arduino Uno (COM8)"));
  Announce(main, DBT_DEVNODES_CHANGED, 0);
  EXPECT_TRUE(WaitUntil([&] { return SelectedItemOf(ports) == L"COM8 \u2014 Arduino Uno"; })) << "followed";
  EXPECT_TRUE(WaitUntil([&] { return folder.Read(L"Init", L"Port") == L"COM8"; })) << "and stored by its bare name";
  EXPECT_NE(StatusTextOf(main).find(L"\n\u041f\u043b\u0430\u0442\u0430 \u0442\u0435\u043f\u0435\u0440\u044c \u043d\u0430 COM8"),
            std::wstring::npos)
      << "the status tooltip tells it";

  folder.AddAvrdude("exit 0\n");
  ClickStatus(main);
  ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == 1; }));
  EXPECT_NE(folder.AvrdudeStarts()[0].command_line.find(" -P\\\\.\\COM8 "), std::string::npos)
      << folder.AvrdudeStarts()[0].command_line;
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool->WaitForExit(), 0u);
}

// Two adapters unplugged from COM4 and plugged in again on COM8 (as when another socket is
// used): one with a serial number (an FTDI), which is the same device for certain and is
// followed; one without (a CH340: the system numbers it by its socket), which could be another
// board of the kind and is not: COM4 stays stored, COM8 is listed with its name, and the user picks.
TEST_F(ToolPorts, OnlyAnAdapterWithASerialNumberIsFollowedToAnotherPort) {
  const std::string tag = std::to_string(::GetCurrentProcessId());
  const struct Case {
    const char* what;
    std::string before, after;  // the device's instance ID on COM4, then on COM8
    std::string hardware, friendly;
    const wchar_t* label;
    bool followed;
  } cases[] = {
      {"FTDI", "FTDIBUS\\VID_0403+PID_6001+TE2E" + tag + "\\0000", "FTDIBUS\\VID_0403+PID_6001+TE2E" + tag + "\\0000",
       "FTDIBUS\\COMPORT&VID_0403&PID_6001", "USB Serial Port", L"FTDI", true},
      {"CH340", "USB\\VID_1A86&PID_7523\\5&2B2E" + tag + "&0&1", "USB\\VID_1A86&PID_7523\\5&2B2E" + tag + "&0&2",
       "USB\\VID_1A86&PID_7523&REV_0264", "USB-SERIAL CH340", L"CH340", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolFolder folder;
    std::optional<ToolProcess> tool;
    HWND main = StartOnCom4(folder, tool, c.before, c.hardware, c.friendly, c.label);
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(HasFailure());
    HWND ports = ControlOf(main, ControlId::PortCombo);
    const std::wstring on8 = std::wstring(L"COM8 \u2014 ") + c.label;

    ASSERT_TRUE(lab_.RemovePort(4));
    lab_.RemoveDevice(c.before);
    Announce(main, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, L"COM4");
    ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(ports, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(Listed({}).size()); }));
    ASSERT_TRUE(lab_.AddPort(8));
    ASSERT_TRUE(lab_.AddDevice(8, c.after, c.hardware, c.friendly + " (COM8)"));
    Announce(main, DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, L"COM8");
    ASSERT_TRUE(WaitUntil([&] {
      const std::vector<std::wstring> items = ItemsOf(ports);
      return std::find(items.begin(), items.end(), on8) != items.end();
    })) << "the new port is listed with its name";
    if (c.followed) {
      EXPECT_TRUE(WaitUntil([&] { return SelectedItemOf(ports) == on8; })) << "followed";
      EXPECT_TRUE(WaitUntil([&] { return folder.Read(L"Init", L"Port") == L"COM8"; }));
    } else {
      EXPECT_EQ(::SendMessageW(ports, CB_GETCURSEL, 0, 0), -1) << "not followed: the box is blank";
      EXPECT_EQ(folder.Read(L"Init", L"Port"), L"COM4") << "the stored port stays";
      EXPECT_EQ(StatusTextOf(main).find(L"COM8"), std::wstring::npos) << "nothing told of a move";
    }
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(tool->WaitForExit(), 0u);
    lab_.RemoveDevice(c.after);
    ASSERT_TRUE(lab_.RemovePort(8));
  }
}

}  // namespace
}  // namespace tamrik::testing
