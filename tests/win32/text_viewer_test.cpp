#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pump.h"
#include "ui/main_window_win32.h"
#include "ui/text_viewer_win32.h"
#include "win32/text_win32.h"
#include "window_event_recorder.h"
#include "temp_folder.h"

namespace tamrik::win32 {
namespace {

std::string FileBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole output goes to a UTF-8 file in the temporary folder, and the shell is asked to
// open that file (here a recorder stands in for ShellExecuteW: a viewer must not stay open).
TEST(TextViewer, WritesUtf8IntoTheTemporaryFolderAndOpensThatFile) {
  std::vector<std::wstring> opened;
  const std::string text = "avrdude.exe -F -v -b57600\r\navrdude: Version 7.1\r\nФайл не найден.\r\n";
  const std::wstring path =
      ShowInTextViewer(text, L"tamrik_viewer_test.txt", [&](const std::wstring& p) { opened.push_back(p); });
  ASSERT_EQ(path, testing::TempFolder() + L"tamrik_viewer_test.txt");
  EXPECT_EQ(opened, std::vector<std::wstring>{path});
  EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF" + text) << "UTF-8 with its byte order mark";

  ShowInTextViewer("shorter", L"tamrik_viewer_test.txt", [](const std::wstring&) {});
  EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBFshorter") << "written anew each time";
  ::DeleteFileW(path.c_str());

  opened.clear();
  EXPECT_EQ(ShowInTextViewer("x", L"no\\such\\folder.txt", [&](const std::wstring& p) { opened.push_back(p); }),
            L"");
  EXPECT_TRUE(opened.empty()) << "nothing opened when nothing was written";
}

// The system's program for .txt files first; where there is none, Notepad; where that cannot
// start either, the "Open with" dialog. The first that works ends the search.
TEST(TextViewer, OpensByTheShellThenNotepadThenTheOpenWithDialog) {
  const struct Case {
    bool shell, notepad, open_with;
    std::vector<std::wstring> tried;
    bool opened;
  } cases[] = {
      {true, true, true, {L"shell"}, true},
      {false, true, true, {L"shell", L"notepad"}, true},
      {false, false, true, {L"shell", L"notepad", L"open with"}, true},
      {false, false, false, {L"shell", L"notepad", L"open with"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> tried;
    const auto way = [&](const wchar_t* name, bool works) {
      return [&tried, name, works](const std::wstring& path) {
        EXPECT_EQ(path, L"C:\\out.txt");
        tried.push_back(name);
        return works;
      };
    };
    const TextOpeners openers{way(L"shell", c.shell), way(L"notepad", c.notepad), way(L"open with", c.open_with)};
    EXPECT_EQ(OpenTextFile(L"C:\\out.txt", openers), c.opened);
    EXPECT_EQ(tried, c.tried);
  }
}

// The top-level window whose title holds the text, or null.
HWND WindowTitled(const std::wstring& part) {
  struct Search {
    const std::wstring* part;
    HWND found;
  } search{&part, nullptr};
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t title[512];
        const int n = ::GetWindowTextW(hwnd, title, 512);
        if (::IsWindowVisible(hwnd) && std::wstring(title, n).find(*s->part) != std::wstring::npos) s->found = hwnd;
        return s->found == nullptr ? TRUE : FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Wine's prefix, like a Windows whose Notepad was removed, has no program for .txt files: the
// shell's "open" fails, and the whole output opens in Notepad all the same.
TEST(TextViewer, WithoutAProgramForTextFilesNotepadOpensTheOutput) {
  const TextOpeners system = SystemTextOpeners();
  const std::wstring path = ShowInTextViewer("avrdude: Version 7.1\r\n", L"tamrik_viewer_notepad.txt",
                                             [](const std::wstring&) {});
  ASSERT_FALSE(path.empty());
  if (system.shell(path)) GTEST_SKIP() << "this system has a program for .txt files";
  EXPECT_TRUE(OpenTextFile(path, system));
  HWND notepad = nullptr;
  EXPECT_TRUE(testing::PumpUntil([&] { return (notepad = WindowTitled(L"tamrik_viewer_notepad")) != nullptr; }, 15000))
      << "Notepad shows the file";
  if (notepad != nullptr) {
    ::PostMessageW(notepad, WM_CLOSE, 0, 0);
    EXPECT_TRUE(testing::PumpUntil([&] { return !::IsWindow(notepad); }, 10000));
  }
  ::DeleteFileW(path.c_str());
}

void RightButton(bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
  ::SendInput(1, &in, sizeof in);
}

TEST(StatusPicture, ARightClickIsReportedAndStartsNoRun) {
  MainWindow window{Texts(Language::kRussian)};
  testing::WindowEventRecorder events;
  window.SetEvents(&events);
  window.Show();
  ::SetForegroundWindow(window.hwnd());
  testing::PumpFor(100);
  RECT rc;
  ::GetWindowRect(window.control(ControlId::StatusImage), &rc);
  testing::MouseTo(rc.left + 20, rc.top + 20);
  RightButton(true);
  RightButton(false);
  EXPECT_TRUE(testing::PumpUntil([&] { return !events.context_clicks.empty(); }));
  EXPECT_EQ(events.context_clicks, std::vector<ControlId>{ControlId::StatusImage});
  EXPECT_TRUE(events.clicks.empty()) << "no click: no run";
  window.SetEvents(nullptr);
}

}  // namespace
}  // namespace tamrik::win32
