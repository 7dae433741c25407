// The port list of the real executable on real serial devices (pseudo-terminals that Wine
// serves as COM ports), read from the running window.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tool_process.h"
#include "win32/serial_lab.h"

namespace tamrik::testing {
namespace {

class ToolPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!lab_.ok()) GTEST_SKIP() << "serial devices are made under Wine only";
    for (int n : {3, 4, 5, 7, 10}) ASSERT_FALSE(lab_.IsOwnPort(n)) << "COM" << n << " is taken on this machine";
  }

  // The machine's own ports and these, in number order.
  std::vector<std::wstring> Listed(std::initializer_list<int> lab_ports) const {
    std::vector<std::wstring> names;
    for (int n : lab_.WithOwnPorts(lab_ports)) names.push_back(L"COM" + std::to_wstring(n));
    return names;
  }

  SerialLab lab_;
};

TEST_F(ToolPorts, StoredPortIsSelectedAtStartAndNothingIsWritten) {
  ASSERT_TRUE(lab_.AddPort(10));
  ASSERT_TRUE(lab_.AddPort(3));
  ASSERT_TRUE(lab_.AddBusyPort(5));
  ToolFolder folder;
  const std::string settings = "[Init]\r\nPort=com10\r\n";  // written by hand
  WriteFileBytes(folder.settings_file(), settings);
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  HWND ports = ControlOf(main, ControlId::PortCombo);
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({3, 10}); })) << "filled when the scan ends";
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

// The system's notice of a serial port arriving or leaving, as Windows broadcasts it to every
// top-level window (Wine sends none for its links: the test sends it).
void AnnouncePort(HWND main, WPARAM event, const std::wstring& name) {
  std::vector<char> block(sizeof(DEV_BROADCAST_PORT_W) + name.size() * sizeof(wchar_t));
  auto* port = reinterpret_cast<DEV_BROADCAST_PORT_W*>(block.data());
  port->dbcp_size = static_cast<DWORD>(block.size());
  port->dbcp_devicetype = DBT_DEVTYP_PORT;
  std::copy(name.begin(), name.end(), port->dbcp_name);
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(main, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(port), SMTO_NORMAL, 5000, &result);
}

TEST_F(ToolPorts, APortPluggedInOrOutIsListedOrDroppedWithoutAClick) {
  ASSERT_TRUE(lab_.AddPort(4));
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  HWND ports = ControlOf(main, ControlId::PortCombo);
  ASSERT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4}); }));

  ASSERT_TRUE(lab_.AddPort(7));
  AnnouncePort(main, DBT_DEVICEARRIVAL, L"COM7");
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4, 7}); })) << "the new board's port is listed";

  ASSERT_TRUE(lab_.RemovePort(7));
  AnnouncePort(main, DBT_DEVICEREMOVECOMPLETE, L"COM7");
  EXPECT_TRUE(WaitUntil([&] { return ItemsOf(ports) == Listed({4}); })) << "the removed one is gone";
  EXPECT_FALSE(folder.HasSettingsFile()) << "a scan writes nothing";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

}  // namespace
}  // namespace tamrik::testing
