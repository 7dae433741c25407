// The status watch (tools/status_watch), through which the real-avrdude tests, the benches and
// scripts/start read the tool's status, run against the real executable.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/tool_process.h"

namespace tamrik::testing {
namespace {

// status_watch.exe --wait, its output and error streams going to files in the folder.
class StatusWatch {
 public:
  explicit StatusWatch(const ToolFolder& folder)
      : out_(folder.path() + L"\\watch.out"), err_(folder.path() + L"\\watch.err") {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const auto open = [&](const std::wstring& path) {
      return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           CREATE_ALWAYS, 0, nullptr);
    };
    const HANDLE out = open(out_);
    const HANDLE err = open(err_);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = err;
    std::wstring command = L"\"" + FolderOfThisExe() + L"\\status_watch.exe\" --wait";
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                          &info_)) {
      info_ = PROCESS_INFORMATION{};
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
  }
  ~StatusWatch() {
    if (info_.hProcess == nullptr) return;
    if (Runs()) ::TerminateProcess(info_.hProcess, 1);
    ::WaitForSingleObject(info_.hProcess, 5000);
    ::CloseHandle(info_.hProcess);
    ::CloseHandle(info_.hThread);
  }
  StatusWatch(const StatusWatch&) = delete;
  StatusWatch& operator=(const StatusWatch&) = delete;

  bool started() const { return info_.hProcess != nullptr; }
  bool Runs() const { return ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  bool WaitForExit(DWORD timeout_ms = 20000) const {
    return ::WaitForSingleObject(info_.hProcess, timeout_ms) == WAIT_OBJECT_0;
  }
  std::string Output() const { return FileBytes(out_); }
  std::string Errors() const { return FileBytes(err_); }
  // A status line of the watch's output (UTF-8) holds the text.
  bool Said(const std::wstring& text) const { return Output().find(Narrow(text)) != std::string::npos; }

 private:
  std::wstring out_;
  std::wstring err_;
  PROCESS_INFORMATION info_{};
};

// The window thread of the tool, stopped until the end of the scope.
class StoppedThread {
 public:
  explicit StoppedThread(HWND window)
      : thread_(::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(window, nullptr))) {
    if (thread_ != nullptr && ::SuspendThread(thread_) == static_cast<DWORD>(-1)) {
      ::CloseHandle(thread_);
      thread_ = nullptr;
    }
  }
  ~StoppedThread() { Resume(); }
  StoppedThread(const StoppedThread&) = delete;
  StoppedThread& operator=(const StoppedThread&) = delete;

  bool stopped() const { return thread_ != nullptr; }
  void Resume() {
    if (thread_ == nullptr) return;
    ::ResumeThread(thread_);
    ::CloseHandle(thread_);
    thread_ = nullptr;
  }

 private:
  HANDLE thread_;
};

// A tool whose window thread is busy for a while (on a loaded machine, more than the second a
// read waits) is still there: the watch goes on, writes the next status once the window
// answers, says on its error stream that the window did not answer, and ends only when the
// window has closed.
TEST(StatusWatch, AWindowSlowToAnswerIsWatchedOnUntilItCloses) {
  ToolFolder folder;
  folder.AddAvrdude("exit 0\n");
  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  StatusWatch watch(folder);
  ASSERT_TRUE(watch.started());
  ASSERT_TRUE(WaitUntil([&] { return watch.Said(StatusTexts::kNoChanges); })) << watch.Output() << watch.Errors();

  {
    StoppedThread busy(main);
    ASSERT_TRUE(busy.stopped());
    // Until the watch has met the silence: it says so, or (the fault) it takes it for the end.
    EXPECT_TRUE(WaitUntil([&] { return watch.Errors().find("did not answer") != std::string::npos || !watch.Runs(); }));
  }
  EXPECT_TRUE(watch.Runs()) << "a window that does not answer for a while is not a closed one\n" << watch.Output();
  ClickStatus(main);
  EXPECT_TRUE(WaitUntil([&] { return watch.Said(StatusTexts::kDone); }))
      << "the status after the silence is written\n" << watch.Output() << watch.Errors();

  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
  ASSERT_TRUE(watch.WaitForExit()) << "the watch ends with the window";
  EXPECT_NE(watch.Output().find("(the window has closed)"), std::string::npos) << watch.Output();
}

}  // namespace
}  // namespace tamrik::testing
