// The real executable, started and driven from this process under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/tool_process.h"

namespace tamrik::testing {
namespace {

TEST(ToolEndToEnd, InfoSwitchShowsOnlyTheMessageBoxAndEndsWithZero) {
  for (const wchar_t* args : {L"/ih", L"\"/ih\"", L"/ih more"}) {
    SCOPED_TRACE(args);
    ToolFolder folder;
    ToolProcess tool(folder, args);
    HWND box = tool.WaitForWindow(kDialogClass);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box), L"HiAsm Info");
    std::wstring texts;
    int buttons = 0;
    for (HWND c : ChildrenOf(box)) {
      wchar_t cls[32] = {};
      ::GetClassNameW(c, cls, 32);
      if (_wcsicmp(cls, L"Button") == 0 && ::IsWindowVisible(c)) ++buttons;
      if (_wcsicmp(cls, L"Static") == 0) texts += TextOf(c);
    }
    EXPECT_EQ(texts, L"\u0421\u0434\u0435\u043b\u0430\u043d\u043e \u0432 HiAsm.");  // "Сделано в HiAsm."
    EXPECT_EQ(buttons, 1) << "OK only";
    EXPECT_EQ(tool.FindWindowOfProcess(kMainClass, false), nullptr) << "no main window is created";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(tool.WaitForExit(), 0u);
    EXPECT_FALSE(folder.HasSettingsFile());
  }
}

TEST(ToolEndToEnd, OtherArgumentsStartTheToolCentredAndClosingEndsWithZero) {
  for (const wchar_t* args : {L"", L"/IH", L"/ihx", L"-ih", L"x /ih"}) {
    SCOPED_TRACE(args);
    ToolFolder folder;
    ToolProcess tool(folder, args);
    HWND main = tool.WaitForWindow(kMainClass);
    ASSERT_NE(main, nullptr);
    const RECT rc = RectOf(main);
    EXPECT_EQ(rc.right - rc.left, 119);
    EXPECT_EQ(rc.left, (::GetSystemMetrics(SM_CXSCREEN) - 119) / 2);
    EXPECT_EQ(rc.top, (::GetSystemMetrics(SM_CYSCREEN) - 220) / 2);
    EXPECT_FALSE(folder.HasSettingsFile()) << "nothing is written at startup";
    ::PostMessageW(main, WM_CLOSE, 0, 0);  // the system's close request
    EXPECT_EQ(tool.WaitForExit(), 0u);
  }
}

TEST(ToolEndToEnd, CloseButtonEndsTheRunAndWritesOnlyThePosition) {
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  const RECT rc = RectOf(main);
  ::SendMessageW(ControlOf(main, ControlId::CloseButton), BM_CLICK, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
  ASSERT_TRUE(folder.HasSettingsFile());
  EXPECT_EQ(folder.Read(L"position", L"Left"), std::to_wstring(rc.left));
  EXPECT_EQ(folder.Read(L"position", L"Top"), std::to_wstring(rc.top));
  EXPECT_EQ(folder.Read(L"position", L"Width"), L"119");
  wchar_t sections[256] = {};
  ::GetPrivateProfileSectionNamesW(sections, 256, folder.settings_file().c_str());
  EXPECT_STREQ(sections, L"position");
  EXPECT_EQ(sections[wcslen(sections) + 1], L'\0') << "no other section";
}

TEST(ToolEndToEnd, BoardAndPositionComeBackAtTheNextStartFromAnotherFolder) {
  ToolFolder folder;
  ToolFolder elsewhere;  // the current folder of both runs: the settings stay beside the tool
  {
    ToolProcess tool(folder, L"", elsewhere.path());
    HWND main = tool.WaitForWindow(kMainClass);
    ASSERT_NE(main, nullptr);
    HWND boards = ControlOf(main, ControlId::BoardCombo);
    EXPECT_EQ(::SendMessageW(boards, CB_GETCURSEL, 0, 0), 0) << "Uno on a first start";
    // The user's pick: the selection, then its notification to the window.
    ::SendMessageW(boards, CB_SETCURSEL, 2, 0);
    ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(static_cast<int>(ControlId::BoardCombo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(boards));
    ASSERT_TRUE(WaitUntil([&] { return folder.Read(L"Init", L"Arduino") == L"Pro Mini"; }));
    ::SetWindowPos(main, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);  // as Alt+F4
    EXPECT_EQ(tool.WaitForExit(), 0u);
  }
  EXPECT_EQ(folder.Read(L"position", L"Left"), L"40");
  EXPECT_EQ(folder.Read(L"position", L"Top"), L"50");
  EXPECT_EQ(::GetFileAttributesW((elsewhere.path() + L"\\tamrik_uploader.ini").c_str()), INVALID_FILE_ATTRIBUTES);

  ToolProcess again(folder, L"", elsewhere.path());
  HWND main = again.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(::SendMessageW(ControlOf(main, ControlId::BoardCombo), CB_GETCURSEL, 0, 0), 2);
  const RECT rc = RectOf(main);
  EXPECT_EQ(rc.left, 40);
  EXPECT_EQ(rc.top, 50);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.WaitForExit(), 0u);
}

// A second copy started from the same folder (same settings, board and port) brings the
// running window forward and ends; a copy in another folder runs beside it.
TEST(ToolEndToEnd, OneCopyPerFolder) {
  ToolFolder folder;
  ToolProcess first(folder, L"");
  HWND main = first.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  // Something else has the foreground meanwhile.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  ::SetForegroundWindow(other);
  ASSERT_EQ(::GetForegroundWindow(), other);

  ToolProcess second(folder, L"");
  EXPECT_EQ(second.WaitForExit(), 0u) << "the second copy ends";
  EXPECT_EQ(second.FindWindowOfProcess(kMainClass, false), nullptr) << "without a window of its own";
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == main; })) << "the running window comes forward";
  EXPECT_TRUE(ProcessRuns(first.pid()));
  ::DestroyWindow(other);

  ToolFolder elsewhere;
  ToolProcess beside(elsewhere, L"");
  HWND other_main = beside.WaitForWindow(kMainClass);
  EXPECT_NE(other_main, nullptr) << "a copy in another folder runs beside it";
  for (HWND h : {main, other_main}) {
    ::PostMessageW(h, WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(first.WaitForExit(), 0u);
  EXPECT_EQ(beside.WaitForExit(), 0u);

  ToolProcess after(folder, L"");
  EXPECT_NE(after.WaitForWindow(kMainClass), nullptr) << "once the first has ended, the folder is free again";
}

// A HEX file handed over as Windows hands files to a program (dropped on the executable's
// icon, "Open with", an editor's external tool): a fresh copy takes it as a drop on its strip;
// a later copy started with one hands it to the copy running for the folder and ends.
TEST(ToolEndToEnd, AHexFileOnTheCommandLineIsTakenAsADropByTheCopyRunningForTheFolder) {
  ToolFolder folder;
  const std::wstring spaced = folder.path() + L"\\a b";
  const std::wstring cyrillic = folder.path() + L"\\\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0438";  // "прошивки"
  ASSERT_TRUE(::CreateDirectoryW(spaced.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(cyrillic.c_str(), nullptr));
  const std::wstring first_hex = spaced + L"\\fw.hex";
  const std::wstring second_hex = cyrillic + L"\\blink.hex";
  WriteFileBytes(first_hex, ":00000001FF\n");
  WriteFileBytes(second_hex, ":00000001FF\n");
  const auto rewrite_shows = [&](HWND main, const std::wstring& hex) {
    return WaitUntil([&] {
      std::string bytes = FileBytes(hex);
      WriteFileBytes(hex, bytes + ":00000001FF\n");
      return WaitUntil([&] { return StatusTextOf(main) == StatusTexts::kChanged; }, 250);
    });
  };

  const auto failed = [&](HWND main) {
    return WaitUntil([&] { return StatusTextOf(main).rfind(StatusTexts::kFailed, 0) == 0; });
  };
  // Auto-flash: a rewrite starts a run 2 s later, which fails here (no avrdude.exe).
  folder.Write(L"Init", L"Auto", L"1");

  ToolProcess tool(folder, L"\"" + first_hex + L"\"");  // quoted, as Windows hands a path with a blank
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return folder.Read(L"Init", L"HEX") == first_hex; })) << "stored as a drop stores it";
  EXPECT_EQ(TextOf(ControlOf(main, ControlId::HexEdit)), first_hex);
  EXPECT_TRUE(rewrite_shows(main, first_hex)) << "its folder watched";
  ASSERT_TRUE(failed(main)) << "and flashed";
  EXPECT_EQ(HeightOf(main), 212) << "the panel opened on the strip; the start's collapse, 100 ms in, left it open";

  ::SendMessageW(ControlOf(main, ControlId::ParamsButton), BM_CLICK, 0, 0);  // the user closes the panel
  ASSERT_TRUE(WaitUntil([&] { return HeightOf(main) == 56; }));
  ToolProcess second(folder, second_hex);
  EXPECT_EQ(second.WaitForExit(), 0u) << "the second copy ends";
  EXPECT_EQ(second.FindWindowOfProcess(kMainClass, false), nullptr) << "without a window of its own";
  EXPECT_TRUE(WaitUntil([&] { return folder.Read(L"Init", L"HEX") == second_hex; })) << "the running copy took it";
  EXPECT_EQ(TextOf(ControlOf(main, ControlId::HexEdit)), second_hex);
  EXPECT_EQ(HeightOf(main), 212) << "the panel opened, as a drop opens it";
  EXPECT_TRUE(rewrite_shows(main, second_hex)) << "its folder watched";
  EXPECT_TRUE(failed(main)) << "and flashed";

  // Another program's data that is no handed-over file is refused.
  std::string other = "C:\\other.hex";
  COPYDATASTRUCT data{1, static_cast<DWORD>(other.size()), other.data()};
  EXPECT_EQ(::SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), FALSE);

  ToolProcess bare(folder, L"");  // without a path the running copy keeps its file
  EXPECT_EQ(bare.WaitForExit(), 0u);
  EXPECT_EQ(folder.Read(L"Init", L"HEX"), second_hex);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

// The settings file cannot be written (a folder stands in its place, as a protected folder or
// a read-only file would refuse it): the pick takes effect as always, and the status tooltip
// says once, on a line of its own, that the settings are not being kept and where.
TEST(ToolEndToEnd, SettingsThatCannotBeWrittenAreSaidOnceInTheStatusTooltip) {
  ToolFolder folder;
  ASSERT_TRUE(::CreateDirectoryW(folder.settings_file().c_str(), nullptr));
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(StatusTextOf(main), StatusTexts::kNoChanges) << "nothing is written at the start, so nothing is said";
  // "Настройки не сохраняются: нет записи в "
  const std::wstring line = L"\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438 \u043d\u0435 "
                            L"\u0441\u043e\u0445\u0440\u0430\u043d\u044f\u044e\u0442\u0441\u044f: "
                            L"\u043d\u0435\u0442 \u0437\u0430\u043f\u0438\u0441\u0438 \u0432 " +
                            folder.settings_file();
  HWND boards = ControlOf(main, ControlId::BoardCombo);
  for (int pick : {1, 2}) {
    ::SendMessageW(boards, CB_SETCURSEL, pick, 0);
    ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(static_cast<int>(ControlId::BoardCombo), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(boards));
    ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(main) != StatusTexts::kNoChanges; }));
    EXPECT_EQ(StatusTextOf(main), StatusTexts::kNoChanges + L"\n" + line) << "said once, after two failed writes";
  }
  EXPECT_EQ(::SendMessageW(boards, CB_GETCURSEL, 0, 0), 2) << "the pick stands";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
  ::RemoveDirectoryW(folder.settings_file().c_str());
}

// A monitor unplugged or the resolution lowered: the caption-less window comes back whole
// onto the screen; a place on the screen, even partly off it, stays as stored.
TEST(ToolEndToEnd, APositionOffTheScreenComesBackWholeAndOneOnItStays) {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const struct {
    const char* name;
    int left, top;
    int expected_left, expected_top;
  } cases[] = {
      {"right of the screen", 3000, 50, static_cast<int>(work.right) - 119, 50},
      {"left of and above it", -500, -900, static_cast<int>(work.left), static_cast<int>(work.top)},
      {"partly off its left edge", -60, 50, -60, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolFolder folder;
    folder.Write(L"position", L"Left", std::to_wstring(c.left));
    folder.Write(L"position", L"Top", std::to_wstring(c.top));
    const std::string stored = FileBytes(folder.settings_file());
    ToolProcess tool(folder, L"");
    HWND main = tool.WaitForWindow(kMainClass);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(RectOf(main).left, c.expected_left);
    EXPECT_EQ(RectOf(main).top, c.expected_top);
    EXPECT_EQ(FileBytes(folder.settings_file()), stored) << "nothing is written at startup";
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(tool.WaitForExit(), 0u);
  }
}

TEST(ToolEndToEnd, HandEditedAndDamagedSettingsFilesStartTheToolAndAreNotWritten) {
  constexpr int kCentred = 1 << 30;  // the window's left edge stays centred
  struct Case {
    const char* name;
    std::string bytes;
    int board;  // selected index, -1 for a blank box
    int left;  // a value that is no plain number reads as not stored
  } cases[] = {
      {"empty", "", 0, kCentred},
      {"garbage", std::string("\x00\xff\xfe[\x01=\x02\n\n[[]]==\x80\x81", 16), 0, kCentred},
      {"other letter case", "[INIT]\r\narduino=nano\r\n", 1, kCentred},
      {"star and blanks", "[Init]\r\nArduino = Pro*\r\n", 2, kCentred},
      {"unknown board", "[Init]\r\nArduino=Leonardo\r\n", -1, kCentred},
      {"duplicate sections", "[Init]\r\nArduino=Nano\r\n[Init]\r\nArduino=Uno\r\n", 1, kCentred},
      {"odd position", "[position]\r\nLeft=-30\r\nTop=abc\r\nWidth=x\r\nHeight=12px\r\n", 0, -30},
      {"long value", "[Init]\r\nHEX=" + std::string(5000, 'h') + "\r\nArduino=Duemilanove\r\n", 3, kCentred},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolFolder folder;
    WriteFileBytes(folder.settings_file(), c.bytes);
    ToolProcess tool(folder, L"");
    HWND main = tool.WaitForWindow(kMainClass);
    ASSERT_NE(main, nullptr) << "the tool starts";
    EXPECT_EQ(::SendMessageW(ControlOf(main, ControlId::BoardCombo), CB_GETCURSEL, 0, 0), c.board);
    const int left = c.left == kCentred ? (::GetSystemMetrics(SM_CXSCREEN) - 119) / 2 : c.left;
    EXPECT_EQ(RectOf(main).left, left);
    EXPECT_EQ(RectOf(main).top, (::GetSystemMetrics(SM_CYSCREEN) - 220) / 2) << "no stored top, or one that reads as missing";
    EXPECT_EQ(RectOf(main).right - RectOf(main).left, 119);
    EXPECT_EQ(FileBytes(folder.settings_file()), c.bytes) << "nothing is written at startup";
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(tool.WaitForExit(), 0u);
  }
}

TEST(ToolEndToEnd, StartsTopmostTranslucentAndInTheForegroundThenCollapsesToItsStrip) {
  ToolFolder folder;
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  const LONG_PTR ex = ::GetWindowLongPtrW(main, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_TRUE(ex & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(main, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 180);
  EXPECT_EQ(flags & LWA_ALPHA, static_cast<DWORD>(LWA_ALPHA));
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == main; })) << "the keyboard goes to the tool";
  EXPECT_TRUE(WaitUntil([&] { return HeightOf(main) == 56; })) << "height " << HeightOf(main);
  EXPECT_EQ(RectOf(main).right - RectOf(main).left, 119);

  // The parameters button opens the panel below the strip and closes it again; the top stays.
  const LONG top = RectOf(main).top;
  HWND params = ControlOf(main, ControlId::ParamsButton);
  ::SendMessageW(params, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return HeightOf(main) == 212; })) << "height " << HeightOf(main);
  EXPECT_EQ(RectOf(main).top, top);
  ::SendMessageW(params, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return HeightOf(main) == 56; })) << "height " << HeightOf(main);
  EXPECT_FALSE(folder.HasSettingsFile());
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
  EXPECT_EQ(folder.Read(L"position", L"Height"), L"56");
}

}  // namespace
}  // namespace tamrik::testing
