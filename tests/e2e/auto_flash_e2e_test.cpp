// Auto-flash, the HEX box and the start of the real executable, with the stand-in avrdude.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_counts.h"
#include "support/serial_lab.h"
#include "support/tool_process.h"

namespace tamrik::testing {
namespace {


const std::wstring& kChanged = StatusTexts::kChanged;

void Append(const std::wstring& file) {
  std::ofstream(std::filesystem::path(file), std::ios::app | std::ios::binary) << ":00000001FF\n";
}

bool Visible(HWND main, ControlId id) { return ::IsWindowVisible(ControlOf(main, id)) != FALSE; }

// Files dropped as the shell drops them: the DROPFILES block is written into the tool's
// memory, since a block of this process means nothing there.
void DropFiles(const ToolProcess& tool, HWND main, const std::vector<std::wstring>& paths) {
  std::vector<wchar_t> names;
  for (const auto& p : paths) names.insert(names.end(), p.c_str(), p.c_str() + p.size() + 1);
  names.push_back(L'\0');
  DROPFILES head{};
  head.pFiles = sizeof head;
  head.fWide = TRUE;
  std::vector<unsigned char> block(sizeof head + names.size() * sizeof(wchar_t));
  memcpy(block.data(), &head, sizeof head);
  memcpy(block.data() + sizeof head, names.data(), names.size() * sizeof(wchar_t));
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, tool.pid());
  void* remote = ::VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ::WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  ::CloseHandle(process);
  ::PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

// A click on one of the tool's image buttons, as the user gives it.
void Click(HWND main, ControlId id) { ::SendMessageW(ControlOf(main, id), BM_CLICK, 0, 0); }

// The tool in manual mode with its watch armed: rewrites are appended until the tool shows
// one (the watch opens the folder on its own thread, some time after the window shows).
// In auto-flash mode (auto = true) the change's delay is then waited out and the mode is
// switched by a click on "M", as the user does.
struct AutoTool {
  explicit AutoTool(bool auto_flash, const wchar_t* board = L"Uno") {
    folder.AddAvrdude("exit 0\n");
    hex = folder.path() + L"\\fw.hex";
    Append(hex);
    folder.Write(L"Init", L"HEX", hex);
    folder.Write(L"Init", L"Auto", L"0");
    folder.Write(L"Init", L"Arduino", board);
    process = std::make_unique<ToolProcess>(folder, L"");
    main = process->WaitForWindow(kMainClass);
    if (main == nullptr) return;
    armed = WaitUntil([&] {
      Append(hex);
      return WaitUntil([&] { return StatusTextOf(main) == kChanged; }, 250);
    });
    if (!auto_flash) return;
    ::Sleep(2500);  // the change's delay (2000 ms) ends while the tool is still in manual mode
    Click(main, ControlId::FlashButton);
  }
  ToolFolder folder;
  std::wstring hex;
  std::unique_ptr<ToolProcess> process;
  HWND main = nullptr;
  bool armed = false;
};

TEST(AutoFlash, ARewriteStartsAvrdudeAboutTwoSecondsLaterWithTheStoredSettings) {
  AutoTool tool(/*auto_flash=*/true, L"nano");
  ASSERT_NE(tool.main, nullptr);
  ASSERT_TRUE(tool.armed);
  EXPECT_EQ(tool.folder.Read(L"Init", L"Auto"), L"1") << "the click on \"M\" stores auto-flash";
  EXPECT_TRUE(Visible(tool.main, ControlId::AutoFlashButton));
  EXPECT_FALSE(Visible(tool.main, ControlId::FlashButton));
  EXPECT_TRUE(tool.folder.AvrdudeStarts().empty()) << "the change seen in manual mode started nothing";
  const unsigned long long written = NowMs();
  Append(tool.hex);
  ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 1; }, 10000))
      << "the status says: " << Narrow(StatusTextOf(tool.main));
  const auto start = tool.folder.AvrdudeStarts()[0];
  EXPECT_GE(start.at_ms, written + 2000);
  EXPECT_LE(start.at_ms, written + 3500) << "2000 ms delay, 100 ms start delay, and the process start";
  EXPECT_NE(start.command_line.find(" -b57600 -D -Uflash:w:\"" + Narrow(tool.hex) + "\":i"), std::string::npos)
      << start.command_line;
  ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(tool.main) == StatusTexts::kNoChanges; }));
  EXPECT_EQ(tool.folder.AvrdudeStarts().size(), 1u) << "one run for one rebuild";

  // Back to manual by a click on "A": stored, and a rewrite then only shows the change.
  Click(tool.main, ControlId::AutoFlashButton);
  EXPECT_EQ(tool.folder.Read(L"Init", L"Auto"), L"0");
  EXPECT_TRUE(Visible(tool.main, ControlId::FlashButton));
  Append(tool.hex);
  ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(tool.main) == kChanged; }));
  ::Sleep(3000);
  EXPECT_EQ(tool.folder.AvrdudeStarts().size(), 1u) << "manual mode starts nothing";
}

TEST(AutoFlash, ABuildThatRewritesTheFileWithoutPauseGetsOneRunPerDelay) {
  AutoTool tool(/*auto_flash=*/true);
  ASSERT_NE(tool.main, nullptr);
  ASSERT_TRUE(tool.armed);
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, tool.process->pid());
  ASSERT_NE(process, nullptr);
  PROCESS_MEMORY_COUNTERS before{}, after{};
  ASSERT_TRUE(::GetProcessMemoryInfo(process, &before, sizeof before));
  // About 1,000 rewrites a second for 10 s.
  const ULONGLONG end = ::GetTickCount64() + 10000;
  int rewrites = 0;
  while (::GetTickCount64() < end) {
    Append(tool.hex);
    if (++rewrites % 10 == 0) ::Sleep(10);
  }
  ::Sleep(3000);  // the last delay ends
  ASSERT_TRUE(::GetProcessMemoryInfo(process, &after, sizeof after));
  ::CloseHandle(process);
  const auto starts = tool.folder.AvrdudeStarts();
  EXPECT_GE(starts.size(), 4u) << rewrites << " rewrites";
  EXPECT_LE(starts.size(), 6u) << "a delay is neither restarted nor extended, and never doubled";
  // Two delays' runs are about 2,000 ms apart; under this flood of posted batches the timer
  // message comes late, and the earlier run's 100 ms start timer being late by hundreds of ms
  // brings its start nearer the next (seen: 1,000-1,900 ms on a loaded machine). A delay that
  // started twice would put two runs about 100 ms apart.
  for (std::size_t i = 1; i < starts.size(); ++i)
    EXPECT_GE(starts[i].at_ms - starts[i - 1].at_ms, 800u) << "one run per delay";
  EXPECT_LT(after.WorkingSetSize, before.WorkingSetSize + 8 * 1024 * 1024);
}

TEST(AutoFlash, ManualModeShowsTheChangeAndStartsNothing) {
  AutoTool tool(/*auto_flash=*/false);
  ASSERT_NE(tool.main, nullptr);
  EXPECT_FALSE(Visible(tool.main, ControlId::AutoFlashButton));
  EXPECT_TRUE(Visible(tool.main, ControlId::FlashButton));
  EXPECT_TRUE(tool.armed) << "a rewrite shows the change";
  ::Sleep(3000);
  EXPECT_TRUE(tool.folder.AvrdudeStarts().empty());
  EXPECT_EQ(StatusTextOf(tool.main), kChanged) << "it stays until the user flashes";
}

TEST(ToolStart, StoredSettingsComeBackWhateverTheOrderOfTheKeysAndNothingIsWritten) {
  ToolFolder folder;
  folder.AddAvrdude("exit 0\n");
  const std::wstring hex = folder.path() + L"\\\u043c\u0438\u0433\u0430\u043b\u043a\u0430.hex";
  Append(hex);
  // By hand, keys in the reverse of the order the start reads them.
  folder.Write(L"Init", L"Arduino", L"Pro Mini");
  folder.Write(L"Init", L"Auto", L"1");
  folder.Write(L"Init", L"Consol", L"1");
  folder.Write(L"Init", L"HEX", hex);
  const std::string before = FileBytes(folder.settings_file());
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(SelectedItemOf(ControlOf(main, ControlId::BoardCombo)), L"Pro Mini");
  EXPECT_EQ(TextOf(ControlOf(main, ControlId::HexEdit)), hex);
  EXPECT_TRUE(Visible(main, ControlId::AutoFlashButton));
  EXPECT_FALSE(Visible(main, ControlId::FlashButton));
  EXPECT_TRUE(Visible(main, ControlId::ConsoleShowButton));
  EXPECT_FALSE(Visible(main, ControlId::ConsoleHideButton));
  ::Sleep(500);
  EXPECT_EQ(FileBytes(folder.settings_file()), before) << "the start writes nothing";

  ClickStatus(main);  // a console run with the line the start composed
  ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == 1; }));
  EXPECT_NE(folder.AvrdudeStarts()[0].command_line.find(" -b57600 -D -Uflash:w:\""), std::string::npos);
  // The path as avrdude, an ANSI program, can read it: whole where the code page holds
  // Cyrillic, otherwise its short name.
  BOOL lost = FALSE;
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, hex.c_str(), -1, nullptr, 0, nullptr, &lost);
  wchar_t short_name[MAX_PATH] = {};
  ::GetShortPathNameW(hex.c_str(), short_name, MAX_PATH);
  const std::wstring expected = lost ? std::wstring(short_name) : hex;
  EXPECT_NE(Widen(folder.AvrdudeStarts()[0].command_line).find(L"\"" + expected + L"\""), std::wstring::npos)
      << folder.AvrdudeStarts()[0].command_line;
  if (lost) {  // the short name exists, differs, and the code page holds it
    EXPECT_NE(expected, L"");
    EXPECT_NE(expected, hex);
    BOOL short_lost = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, expected.c_str(), -1, nullptr, 0, nullptr, &short_lost);
    EXPECT_FALSE(short_lost);
  }
}

TEST(HexInput, DroppedFilesAreTakenWholeInOrderAndOpenThePanel) {
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  // Collapsed to the strip, so the drop's opening of the panel shows.
  ASSERT_TRUE(WaitUntil([&] { return HeightOf(main) == 56; }));
  const std::wstring a = folder.path() + L"\\a.hex";
  const std::wstring b = folder.path() + L"\\" + std::wstring(980, L'b') + L".hex";  // beyond 258 characters
  DropFiles(tool, main, {a, b});
  ASSERT_TRUE(WaitUntil([&] { return TextOf(ControlOf(main, ControlId::HexEdit)).size() > 900; }));
  EXPECT_EQ(TextOf(ControlOf(main, ControlId::HexEdit)), b) << "the last item, whole";
  EXPECT_EQ(folder.Read(L"Init", L"HEX"), b);
  EXPECT_EQ(HeightOf(main), 212) << "the panel opened";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

TEST(HexInput, FiftyItemsDroppedAtOnceEndWithTheLastAndAFolderIsTakenAsAnyPath) {
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  std::vector<std::wstring> paths;
  for (int i = 0; i < 49; ++i) paths.push_back(folder.path() + L"\\fw" + std::to_wstring(i) + L".hex");
  paths.push_back(folder.path());  // a folder: no path is checked
  DropFiles(tool, main, paths);
  ASSERT_TRUE(WaitUntil([&] { return folder.Read(L"Init", L"HEX") == folder.path(); }));
  EXPECT_EQ(TextOf(ControlOf(main, ControlId::HexEdit)), folder.path());
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u) << "still answering";
}

TEST(HexInput, TypingAtFullSpeedLeavesNoThreadBehind) {
  SerialLab lab;
  if (!lab.ok()) GTEST_SKIP() << "serial devices are made under Wine only";
  ASSERT_FALSE(lab.IsOwnPort(11)) << "COM11 is taken on this machine";
  ASSERT_TRUE(lab.AddPort(11));
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  // The start's port scan runs on a thread of its own, which ends with the scan: the baseline
  // is taken once the port it finds is listed.
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::wstring> items = ItemsOf(ControlOf(main, ControlId::PortCombo));
    return std::find(items.begin(), items.end(), L"COM11") != items.end();
  }));
  const int threads = ThreadCount(tool.pid());
  HWND edit = ControlOf(main, ControlId::HexEdit);
  std::wstring text = folder.path() + L"\\";
  int unwritten = 0;
  for (int i = 0; i < 300; ++i) {
    text.push_back(static_cast<wchar_t>(L'a' + i % 26));
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));  // a change, as a keystroke
    // The change is handled, and so written, before the message returns.
    if (folder.Read(L"Init", L"HEX") != text) ++unwritten;
  }
  EXPECT_EQ(unwritten, 0) << "every change written at once";
  EXPECT_EQ(folder.Read(L"Init", L"HEX"), text);
  // The watch of the typed path starts once the typing has paused; the watches stopped meanwhile
  // end by themselves.
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount(tool.pid()) <= threads; }))
      << "one watch at a time: " << ThreadCount(tool.pid()) << " threads, " << threads << " at the start";
}

}  // namespace
}  // namespace tamrik::testing
