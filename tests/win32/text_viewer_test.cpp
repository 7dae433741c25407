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
