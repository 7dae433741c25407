// Flash runs of the real executable with the stand-in avrdude: what the status picture says
// over time, what avrdude receives, and that no avrdude outlives its run.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/serial_lab.h"
#include "support/tool_process.h"

namespace tamrik::testing {
namespace {

const std::wstring& kFlashing = StatusTexts::kFlashing;
const std::wstring& kDone = StatusTexts::kDone;
const std::wstring& kNoChanges = StatusTexts::kNoChanges;
const std::wstring& kFailed = StatusTexts::kFailed;
const std::wstring kWriting = L"\u0437\u0430\u043f\u0438\u0441\u044c";  // "запись"

bool StartsWith(const std::wstring& s, const std::wstring& head) { return s.compare(0, head.size(), head) == 0; }

// The line avrdude must receive with the built-in template and the Uno, from the port and the
// HEX path stored.
std::string ExpectedCommandLine(const std::wstring& port, const std::wstring& hex) {
  return "avrdude.exe -F -v -pm328p -cstk500v1 -P\\\\.\\" + Narrow(port) + " -b115200 -D -Uflash:w:\"" + Narrow(hex) +
         "\":i";
}

struct Tool {
  explicit Tool(const std::string& script, bool console = false, const std::wstring& port = L"") {
    folder.AddAvrdude(script);
    folder.Write(L"Init", L"HEX", hex());
    if (!port.empty()) folder.Write(L"Init", L"Port", port);
    if (console) folder.Write(L"Init", L"Consol", L"1");
    process = std::make_unique<ToolProcess>(folder, L"");
    main = process->WaitForWindow(kMainClass);
  }
  std::wstring hex() const { return folder.path() + L"\\fw.hex"; }
  bool WaitForStatus(const std::wstring& head, DWORD timeout_ms = 20000) const {
    return WaitUntil([&] { return StartsWith(StatusTextOf(main), head); }, timeout_ms);
  }
  ToolFolder folder;
  std::unique_ptr<ToolProcess> process;
  HWND main = nullptr;
};

TEST(FlashRun, AHiddenRunShowsItsProgressThenDoneThenNoChanges) {
  SerialLab lab;
  if (!lab.ok()) GTEST_SKIP() << "serial devices are made under Wine only";
  ASSERT_FALSE(lab.IsOwnPort(6)) << "COM6 is taken on this machine";
  ASSERT_TRUE(lab.AddPort(6));
  Tool tool("err avrdude: writing flash (924 bytes):\\n\\nWriting | \nhashes 5 40\nwaitfile go\nhashes 45 40\n"
            "err  | 100% 2.00s\\n\\nReading | \nhashes 50 10\nerr  | 100% 0.50s\\n\\navrdude done.  Thank you.\\n\n"
            "exit 0\n",
            /*console=*/false, L"COM6");
  ASSERT_NE(tool.main, nullptr);
  EXPECT_EQ(StatusTextOf(tool.main), kNoChanges);
  ClickStatus(tool.main);
  ASSERT_TRUE(tool.WaitForStatus(kFlashing));
  EXPECT_TRUE(WaitUntil([&] { return StatusTextOf(tool.main).find(kWriting) != std::wstring::npos; }))
      << "the percentage shows in the tooltip while avrdude writes";
  // While avrdude runs: no console of its own, and no window of its process on the screen.
  ASSERT_EQ(tool.folder.AvrdudeStarts().size(), 1u);
  EXPECT_EQ(tool.folder.AvrdudeStarts()[0].console_window, "none");
  EXPECT_TRUE(VisibleWindowsOf(tool.folder.AvrdudeStarts()[0].pid).empty());
  tool.folder.Signal("go");
  ASSERT_TRUE(tool.WaitForStatus(kDone));
  const unsigned long long done_at = NowMs();
  ASSERT_TRUE(tool.WaitForStatus(kNoChanges));
  EXPECT_NEAR(static_cast<double>(NowMs() - done_at), 2000.0, 600.0);

  const auto starts = tool.folder.AvrdudeStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].command_line, ExpectedCommandLine(L"COM6", tool.hex()));
}

// The text as avrdude writes it: in the system's ANSI code page, as \xNN escapes for the stand-in.
std::string AnsiEscaped(const std::wstring& text) {
  char bytes[256] = {};
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes, sizeof bytes,
                                      nullptr, nullptr);
  std::string out;
  char hex[8];
  for (int i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(bytes[i]));
    out += hex;
  }
  return out;
}

// Run as on a Russian Windows too (a CTest entry starts it with the Linux locale that gives
// Wine the code page 1251, TAMRIK_EXPECT_ACP naming it).
TEST(FlashRun, AFailedRunShowsTheFailureWithAdviceAndAvrdudesReasonAndKeepsIt) {
  if (const char* acp = std::getenv("TAMRIK_EXPECT_ACP")) {
    ASSERT_EQ(::GetACP(), std::strtoul(acp, nullptr, 10));
  }
  // The system's text in avrdude's line, in the system's code page (Russian where it is 1251).
  const std::wstring system_text = ::GetACP() == 1251
                                       ? L"\u0424\u0430\u0439\u043b \u043d\u0435 \u043d\u0430\u0439\u0434\u0435\u043d."
                                       : L"Acc\u00e8s refus\u00e9.";
  Tool tool("err avrdude: ser_open(): can't open device \"\\\\\\\\.\\\\COM3\": " + AnsiEscaped(system_text) +
            "\\r\\n\\r\\navrdude done.  Thank you.\\r\\n\nexit 1\n");
  ASSERT_NE(tool.main, nullptr);
  ClickStatus(tool.main);
  ASSERT_TRUE(tool.WaitForStatus(kFailed));
  // "Порт не открылся: подключите плату, выберите её порт и закройте программу, которая его заняла."
  const std::wstring advice =
      L"\u041f\u043e\u0440\u0442 \u043d\u0435 \u043e\u0442\u043a\u0440\u044b\u043b\u0441\u044f: "
      L"\u043f\u043e\u0434\u043a\u043b\u044e\u0447\u0438\u0442\u0435 \u043f\u043b\u0430\u0442\u0443, "
      L"\u0432\u044b\u0431\u0435\u0440\u0438\u0442\u0435 \u0435\u0451 \u043f\u043e\u0440\u0442 \u0438 "
      L"\u0437\u0430\u043a\u0440\u043e\u0439\u0442\u0435 \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0443, "
      L"\u043a\u043e\u0442\u043e\u0440\u0430\u044f \u0435\u0433\u043e \u0437\u0430\u043d\u044f\u043b\u0430.";
  EXPECT_EQ(StatusTextOf(tool.main),
            kFailed + L" " + advice + L"\navrdude: ser_open(): can't open device \"\\\\.\\COM3\": " + system_text +
                // "Весь вывод avrdude: правый щелчок по картинке."
                L"\n\u0412\u0435\u0441\u044c \u0432\u044b\u0432\u043e\u0434 avrdude: \u043f\u0440\u0430\u0432\u044b\u0439 \u0449\u0435\u043b\u0447\u043e\u043a \u043f\u043e \u043a\u0430\u0440\u0442\u0438\u043d\u043a\u0435.")
      << Narrow(StatusTextOf(tool.main));
  const unsigned long long failed_at = NowMs();
  // Past the 2000 ms after which a successful run would go back to "Нет изменений.".
  while (NowMs() - failed_at < 2500) {
    ASSERT_TRUE(StartsWith(StatusTextOf(tool.main), kFailed)) << "it stays until the next status change";
    ::Sleep(50);
  }
}

TEST(FlashRun, AMissingAvrdudeIsAFailureThatSaysSo) {
  ToolFolder folder;  // nothing named avrdude.exe beside the tool, in its folder or on the PATH
  ToolProcess process(folder, L"");
  HWND main = process.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  ClickStatus(main);
  ASSERT_TRUE(WaitUntil([&] { return StartsWith(StatusTextOf(main), kFailed); }));
  EXPECT_NE(StatusTextOf(main).find(L"avrdude.exe"), std::wstring::npos) << Narrow(StatusTextOf(main));
}

// A settings file naming a board this version does not know (one written by a newer version)
// leaves no board selected: a click says so, and avrdude is never started with an empty -b.
TEST(FlashRun, AnUnknownStoredBoardIsSaidAndNoAvrdudeRuns) {
  ToolFolder folder;
  folder.AddAvrdude("exit 0\n");
  folder.Write(L"Init", L"HEX", folder.path() + L"\\fw.hex");
  folder.Write(L"Init", L"Arduino", L"Teensy 4.1");
  ToolProcess process(folder, L"");
  HWND main = process.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  ClickStatus(main);
  ASSERT_TRUE(WaitUntil([&] { return StartsWith(StatusTextOf(main), kFailed); })) << Narrow(StatusTextOf(main));
  // "Плата не выбрана"
  EXPECT_NE(StatusTextOf(main).find(L"\u041f\u043b\u0430\u0442\u0430 \u043d\u0435 \u0432\u044b\u0431\u0440\u0430\u043d\u0430"), std::wstring::npos) << Narrow(StatusTextOf(main));
  EXPECT_TRUE(folder.AvrdudeStarts().empty());
}

TEST(FlashRun, ASilentAvrdudeKeepsFlashingUntilTheNextRunEndsIt) {
  Tool tool("hang\n");
  ASSERT_NE(tool.main, nullptr);
  ClickStatus(tool.main);
  ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 1; }));
  ::Sleep(2500);
  EXPECT_EQ(StatusTextOf(tool.main), kFlashing);
  const DWORD first = tool.folder.AvrdudeStarts()[0].pid;
  EXPECT_TRUE(ProcessRuns(first));

  ClickStatus(tool.main);
  ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 2; }));
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(first); })) << "the new run ended the one held before";
  EXPECT_TRUE(ProcessRuns(tool.folder.AvrdudeStarts()[1].pid));
  EXPECT_EQ(StatusTextOf(tool.main), kFlashing);
}

// A board gone silent in the middle of the write: avrdude would wait for ever; the tool ends it
// 15 s after the last progress and says why.
TEST(FlashRun, AWriteWithoutProgressIsEndedAndSaysTheBoardStoppedAnswering) {
  Tool tool("err avrdude: writing flash (924 bytes):\\n\\nWriting | \nhashes 5 40\nhang\n");
  ASSERT_NE(tool.main, nullptr);
  ClickStatus(tool.main);
  ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(tool.main).find(kWriting) != std::wstring::npos; }));
  const unsigned long long writing_at = NowMs();
  ASSERT_TRUE(tool.WaitForStatus(kFailed, 30000));
  EXPECT_GE(NowMs() - writing_at, 14000u) << "not before 15 s without progress";
  // "Плата перестала отвечать во время записи"
  EXPECT_NE(StatusTextOf(tool.main).find(L"\u041f\u043b\u0430\u0442\u0430 \u043f\u0435\u0440\u0435\u0441\u0442"
                                         L"\u0430\u043b\u0430 \u043e\u0442\u0432\u0435\u0447\u0430\u0442\u044c"),
            std::wstring::npos)
      << Narrow(StatusTextOf(tool.main));
  ASSERT_EQ(tool.folder.AvrdudeStarts().size(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(tool.folder.AvrdudeStarts()[0].pid); })) << "avrdude was ended";
}

TEST(FlashRun, NoAvrdudeOutlivesTheTool) {
  for (const bool abrupt : {false, true}) {
    SCOPED_TRACE(abrupt ? "ended abruptly" : "closed");
    Tool tool("hang\n");
    ASSERT_NE(tool.main, nullptr);
    ClickStatus(tool.main);
    ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 1; }));
    const DWORD avrdude = tool.folder.AvrdudeStarts()[0].pid;
    if (abrupt) {
      HANDLE h = ::OpenProcess(PROCESS_TERMINATE, FALSE, tool.process->pid());
      ::TerminateProcess(h, 9);
      ::CloseHandle(h);
    } else {
      ::PostMessageW(tool.main, WM_CLOSE, 0, 0);
      EXPECT_EQ(tool.process->WaitForExit(), 0u);
    }
    EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(avrdude); }));
  }
}

// An avrdude that will not end (one stuck in a serial driver cannot be ended until the driver
// lets go): its error stream stays open after the tool has ended it, here held by this test
// process. The next run and the close go on without it after a bounded wait.
TEST(FlashRun, AnAvrdudeThatWillNotEndHangsNeitherTheNextRunNorTheClose) {
  const std::string undying = "lend " + std::to_string(::GetCurrentProcessId()) + "\nhang\n";
  Tool tool(undying);
  ASSERT_NE(tool.main, nullptr);
  const std::wstring script = tool.folder.path() + L"\\avrdude.script";
  ClickStatus(tool.main);
  ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 1; }));

  // The start is logged once the stand-in has read its script: the next run's may be written.
  ASSERT_TRUE(WriteFileBytes(script, "err avrdude done.  Thank you.\\n\nexit 0\n"));
  ClickStatus(tool.main);
  ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 2; })) << "the next run starts";
  EXPECT_TRUE(tool.WaitForStatus(kDone)) << Narrow(StatusTextOf(tool.main));
  DWORD_PTR result = 0;
  EXPECT_NE(::SendMessageTimeoutW(tool.main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result), 0) << "the window answers";

  ASSERT_TRUE(WriteFileBytes(script, undying));
  ClickStatus(tool.main);
  ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 3; }));
  ::PostMessageW(tool.main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.process->WaitForExit(), 0u) << "the close ends the tool";
}

TEST(FlashRun, AFloodOfErrorOutputNeitherStallsTheRunNorGrowsTheTool) {
  Tool tool("flood 50\nerr avrdude done.  Thank you.\\n\nexit 0\n");
  ASSERT_NE(tool.main, nullptr);
  HANDLE h = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, tool.process->pid());
  ASSERT_NE(h, nullptr);
  PROCESS_MEMORY_COUNTERS before{}, after{};
  ASSERT_TRUE(::GetProcessMemoryInfo(h, &before, sizeof before));
  ClickStatus(tool.main);
  ASSERT_TRUE(tool.WaitForStatus(kDone, 60000));
  ASSERT_TRUE(::GetProcessMemoryInfo(h, &after, sizeof after));
  ::CloseHandle(h);
  EXPECT_LT(after.PeakWorkingSetSize, before.PeakWorkingSetSize + 8 * 1024 * 1024)
      << "50 MB went through without being kept";
}

TEST(FlashRun, AvrdudeIsFoundBesideTheToolWhenStartedFromAnotherFolder) {
  ToolFolder folder;
  ToolFolder elsewhere;
  folder.AddAvrdude("exit 0\n");
  ToolProcess process(folder, L"", elsewhere.path());
  HWND main = process.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  ClickStatus(main);
  ASSERT_TRUE(WaitUntil([&] { return StartsWith(StatusTextOf(main), kDone); }));
  const auto starts = folder.AvrdudeStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(Widen(starts[0].folder), elsewhere.path()) << "avrdude runs in the tool's current folder";
}

TEST(FlashRun, AConsoleRunKeepsTheWindowAliveAndEndsWithAvrdudesExit) {
  Tool tool("waitfile go\nexit 0\n", /*console=*/true);
  ASSERT_NE(tool.main, nullptr);
  ClickStatus(tool.main);
  ASSERT_TRUE(WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == 1; }));
  // A console of its own, shown, even though the tool was started by a console program.
  EXPECT_EQ(tool.folder.AvrdudeStarts()[0].console_window, "visible");
  // The user opens the panel meanwhile: handled once avrdude has exited, not before.
  HWND params = ControlOf(tool.main, ControlId::ParamsButton);
  ::PostMessageW(tool.main, WM_COMMAND, MAKEWPARAM(static_cast<int>(ControlId::ParamsButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(params));
  ::Sleep(6000);  // beyond the 5 s after which the system calls a window not responding
  // Wine too reports a window whose thread has not looked at its queue for 5 s as hung.
  EXPECT_FALSE(::IsHungAppWindow(tool.main));
  EXPECT_EQ(StatusTextOf(tool.main), kFlashing);
  EXPECT_EQ(HeightOf(tool.main), 56) << "no event is handled during a console run";
  tool.folder.Signal("go");
  ASSERT_TRUE(tool.WaitForStatus(kDone));
  EXPECT_TRUE(WaitUntil([&] { return HeightOf(tool.main) == 212; })) << "the click given meanwhile, handled after the run";

  // A failing console run: the picture is the only trace once the console has closed.
  tool.folder.AddAvrdude("exit 3\n");
  ClickStatus(tool.main);
  ASSERT_TRUE(tool.WaitForStatus(kFailed));
  EXPECT_NE(StatusTextOf(tool.main).find(L" 3"), std::wstring::npos);
}

// The console buttons, clicked as the user clicks them: each stores its mode, shows the other
// button in its place, and the next run follows it.
TEST(FlashRun, TheConsoleButtonsSwitchTheModeForTheNextRun) {
  Tool tool("exit 0\n");
  ASSERT_NE(tool.main, nullptr);
  const auto visible = [&](ControlId id) { return ::IsWindowVisible(ControlOf(tool.main, id)) != FALSE; };
  const auto run = [&](std::size_t n) {
    ClickStatus(tool.main);
    return WaitUntil([&] { return tool.folder.AvrdudeStarts().size() == n; }) && tool.WaitForStatus(kDone);
  };
  EXPECT_TRUE(visible(ControlId::ConsoleHideButton)) << "hidden runs on a first start";
  EXPECT_FALSE(visible(ControlId::ConsoleShowButton));

  const struct {
    ControlId clicked;   // the button shown, which names the mode in force
    const wchar_t* stored;
    ControlId shown;     // the other one, in its place
    const char* console;  // avrdude's console in the next run
  } clicks[] = {
      {ControlId::ConsoleHideButton, L"1", ControlId::ConsoleShowButton, "visible"},
      {ControlId::ConsoleShowButton, L"0", ControlId::ConsoleHideButton, "none"},
  };
  for (std::size_t i = 0; i < std::size(clicks); ++i) {
    const auto& c = clicks[i];
    SCOPED_TRACE(c.console);
    ::SendMessageW(ControlOf(tool.main, c.clicked), BM_CLICK, 0, 0);
    EXPECT_EQ(tool.folder.Read(L"Init", L"Consol"), c.stored);
    EXPECT_TRUE(visible(c.shown));
    EXPECT_FALSE(visible(c.clicked));
    ASSERT_TRUE(run(i + 1));
    EXPECT_EQ(tool.folder.AvrdudeStarts()[i].console_window, c.console);
  }
}

}  // namespace
}  // namespace tamrik::testing
