// Rebuilds as builds make them, seen by the real executable with the stand-in avrdude: clean
// builds that delete the output folder, a folder made after the start, rebuilds during a run
// and right after "Готово.", a rebuild refused while the one before is written.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tool_process.h"
#include "support/unix_shell.h"

namespace tamrik::testing {
namespace {

namespace fs = std::filesystem;

bool NoteShown(HWND main) { return StatusTextOf(main).find(StatusTexts::kNotWatched) != std::wstring::npos; }

void WriteHex(const fs::path& file) { std::ofstream(file, std::ios::binary) << ":00000001FF\n"; }

TEST(Rebuilds, CleanBuildsInAutoModeAreEachFlashedOnceAndAMissingFolderIsToldUntilItComes) {
  ToolFolder folder;
  folder.AddAvrdude("exit 0\n");
  const fs::path build = fs::path(folder.path()) / L"build";
  const fs::path hex = build / L"fw.hex";
  folder.Write(L"Init", L"HEX", hex.wstring());
  folder.Write(L"Init", L"Auto", L"1");
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  // Not built yet: the folder is missing, and the tooltip says so under the status.
  ASSERT_TRUE(WaitUntil([&] { return NoteShown(main); }, 10000)) << Narrow(StatusTextOf(main));
  EXPECT_EQ(StatusTextOf(main).substr(0, StatusTexts::kNoChanges.size()), StatusTexts::kNoChanges);
  EXPECT_NE(StatusTextOf(main).find(build.wstring() + L"\\"), std::wstring::npos) << "names the folder";

  fs::create_directory(build);
  ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(main) == StatusTexts::kNoChanges; }, 10000)) << "the note goes";
  WriteHex(hex);
  ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == 1; }, 10000)) << "the first build";

  const std::string b = ShellQuoted(build);
  for (std::size_t round = 2; round <= 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(main) == StatusTexts::kNoChanges; }, 10000));
    ASSERT_TRUE(RunUnixShell("rm -rf " + b + " && mkdir " + b + " && echo :00000001FF > " + b + "/fw.hex"));
    ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == round; }, 10000));
  }
  ::Sleep(2500);  // a second run for one of them would have started by now
  EXPECT_EQ(folder.AvrdudeStarts().size(), 4u) << "each rebuild flashed once";

  ASSERT_TRUE(RunUnixShell("rm -rf " + b));  // deleted, not made again
  EXPECT_TRUE(WaitUntil([&] { return NoteShown(main); }, 10000));
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

// Manual mode: the user flashed, then rebuilt; the board holds the older firmware, so the
// status must not say "Нет изменений." afterwards.
TEST(Rebuilds, ARebuildDuringARunOrRightAfterDoneLeavesTheChangeShown) {
  const struct {
    const char* name;
    const char* script;  // the stand-in avrdude's
    bool rewrite_during_run;
  } cases[] = {
      {"right after \"Готово.\"", "exit 0\n", false},
      {"during the run", "wait 1500\nexit 0\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolFolder folder;
    folder.AddAvrdude(c.script);
    const fs::path hex = fs::path(folder.path()) / L"fw.hex";
    WriteHex(hex);
    folder.Write(L"Init", L"HEX", hex.wstring());
    ToolProcess tool(folder, L"");
    HWND main = tool.WaitForWindow(kMainClass);
    ASSERT_NE(main, nullptr);
    ClickStatus(main);
    if (c.rewrite_during_run) {
      ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == 1; }));
      WriteHex(hex);
      ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(main) == StatusTexts::kChanged; }, 5000));
    }
    ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(main).starts_with(StatusTexts::kDone); }, 10000));
    if (!c.rewrite_during_run) WriteHex(hex);
    ::Sleep(3000);  // past the 2000 ms after "Готово."
    EXPECT_EQ(StatusTextOf(main), StatusTexts::kChanged) << Narrow(StatusTextOf(main));
    EXPECT_EQ(folder.AvrdudeStarts().size(), 1u) << "manual mode starts nothing by itself";
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(tool.WaitForExit(), 0u);
  }
}

// Auto-flash mode: a rebuild that cannot be flashed comes while the build before it is being
// written. That write is not cut off: it goes on to its end, and then the refusal shows, with
// a line saying the build before was written.
TEST(Rebuilds, ARefusedRebuildLetsTheWriteInProgressFinishThenSaysSo) {
  ToolFolder folder;
  folder.AddAvrdude("err avrdude: writing flash (924 bytes):\\n\\nWriting | \nhashes 10 50\nwaitfile go\n"
                    "hashes 40 10\nerr  | 100% 1.00s\\n\nexit 0\n");
  const fs::path hex = fs::path(folder.path()) / L"fw.hex";
  WriteHex(hex);
  folder.Write(L"Init", L"HEX", hex.wstring());
  folder.Write(L"Init", L"Auto", L"1");
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] {  // rebuilt until the watch, armed after the start, sees it
    WriteHex(hex);
    return WaitUntil([&] { return StatusTextOf(main) == StatusTexts::kChanged; }, 250);
  }));
  ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == 1; }, 10000)) << "the rebuild is flashed";
  const DWORD writing = folder.AvrdudeStarts()[0].pid;

  std::ofstream(hex, std::ios::binary) << "this is no Intel HEX\n";  // the next build
  ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(main) == StatusTexts::kChanged; }, 5000));
  // The refusal that waits for the write shows no sign of its own: it comes 2 s after the
  // rewrite (the auto-flash delay) and a file read later. 8 s leave a loaded machine room;
  // had it ended the write, it would have by then.
  ::Sleep(8000);
  EXPECT_TRUE(ProcessRuns(writing)) << "the write goes on";
  EXPECT_EQ(StatusTextOf(main), StatusTexts::kChanged) << Narrow(StatusTextOf(main));

  folder.Signal("go");
  ASSERT_TRUE(WaitUntil([&] { return StatusTextOf(main).starts_with(StatusTexts::kFailed); }, 10000))
      << Narrow(StatusTextOf(main));
  const std::wstring status = StatusTextOf(main);
  EXPECT_NE(status.find(L"Intel HEX"), std::wstring::npos) << "the refusal's reason";
  // "Предыдущая сборка записана в плату."
  EXPECT_NE(status.find(L"\u0437\u0430\u043f\u0438\u0441\u0430\u043d\u0430 \u0432 \u043f\u043b\u0430\u0442\u0443"),
            std::wstring::npos)
      << Narrow(status);
  EXPECT_EQ(folder.AvrdudeStarts().size(), 1u) << "the refused build never reached avrdude";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

// A path pasted as Explorer's "Copy as path" gives it, with blanks around and mixed separators:
// watched and handed to avrdude as the plain path, while the box keeps what was pasted.
TEST(Rebuilds, APastedPathInQuotesIsWatchedAndReachesAvrdudeWithoutItsQuotes) {
  ToolFolder folder;
  folder.AddAvrdude("exit 0\n");
  const fs::path build = fs::path(folder.path()) / L"build";
  fs::create_directory(build);
  const fs::path hex = build / L"fw.hex";
  WriteHex(hex);
  const std::wstring mixed = folder.path() + L"/build\\fw.hex";
  const std::wstring pasted = L"  \"" + mixed + L"\" ";
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  HWND edit = ControlOf(main, ControlId::HexEdit);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pasted.c_str()));  // a change, as a paste
  EXPECT_EQ(TextOf(edit), pasted) << "the box keeps the text as given";
  // The watch is in place once a rewrite shows.
  ASSERT_TRUE(WaitUntil([&] {
    WriteHex(hex);
    return StatusTextOf(main) == StatusTexts::kChanged;
  }, 10000));
  ClickStatus(main);
  ASSERT_TRUE(WaitUntil([&] { return folder.AvrdudeStarts().size() == 1; }));
  const std::string line = folder.AvrdudeStarts()[0].command_line;
  EXPECT_NE(line.find("-Uflash:w:\"" + Narrow(mixed) + "\":i"), std::string::npos) << line;
  EXPECT_EQ(line.find("\"\""), std::string::npos) << "no doubled quotes: " << line;
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

}  // namespace
}  // namespace tamrik::testing
