// Drives a copy of the real tamrik_uploader.exe from another process: each test gets its
// own folder (so its own settings file), starts the tool there and finds its windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "support/child_windows.h"
#include "ui/main_window_layout.h"
#include "win32/text_win32.h"

namespace tamrik::testing {

// A fresh folder holding a copy of the tool; removed with everything in it at the end.
class ToolFolder {
 public:
  ToolFolder();
  ~ToolFolder();
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring exe() const { return path_ + L"\\tamrik_uploader.exe"; }
  std::wstring settings_file() const { return path_ + L"\\tamrik_uploader.ini"; }
  bool HasSettingsFile() const;
  std::wstring Read(const wchar_t* section, const wchar_t* key) const;
  // A value written as the user would by hand (the file is made UTF-16 first, as the tool makes it).
  void Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) const;

  // The stand-in avrdude (avrdude_double.exe beside the tests) as avrdude.exe in this folder
  // (or another), playing this script.
  void AddAvrdude(const std::string& script) const { AddAvrdudeTo(path_, script); }
  static void AddAvrdudeTo(const std::wstring& folder, const std::string& script);
  // Makes the file a stand-in's "waitfile NAME" waits for.
  void Signal(const std::string& name) const;
  // The starts the stand-in recorded in this folder, in order.
  struct AvrdudeStart {
    unsigned long long at_ms;  // the system clock's time
    DWORD pid;
    std::string console_window;  // "none", "hidden" or "visible", as avrdude saw it at its start
    std::string folder;        // its current folder, UTF-8
    std::string command_line;  // UTF-8
  };
  std::vector<AvrdudeStart> AvrdudeStarts() const { return AvrdudeStartsIn(path_); }
  static std::vector<AvrdudeStart> AvrdudeStartsIn(const std::wstring& folder);

 private:
  std::wstring path_;
};

class ToolProcess {
 public:
  // Starts the tool with the arguments, in the given current folder (the tool's own when empty).
  ToolProcess(const ToolFolder& folder, const std::wstring& arguments, const std::wstring& current_folder = L"");
  ~ToolProcess();  // ends the process if it still runs
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  DWORD pid() const { return info_.dwProcessId; }
  // A visible top-level window of the process with this class name. Null when the process
  // ends or the timeout passes first; then what was found instead is written to stderr.
  HWND WaitForWindow(const wchar_t* class_name, DWORD timeout_ms = 20000) const;
  HWND FindWindowOfProcess(const wchar_t* class_name, bool visible_only) const;
  // The exit code, or STILL_ACTIVE after the timeout.
  DWORD WaitForExit(DWORD timeout_ms = 20000) const;

 private:
  void ReportWindows(const wchar_t* class_name) const;

  PROCESS_INFORMATION info_{};
};

inline constexpr wchar_t kMainClass[] = L"TamrikUploaderMainForm";
inline constexpr wchar_t kDialogClass[] = L"#32770";

std::wstring TextOf(HWND hwnd);
// A control of the tool's main window.
HWND ControlOf(HWND main, ControlId id);
// A drop-down list's items, and its selected item's text (empty when none is selected).
std::vector<std::wstring> ItemsOf(HWND combo);
std::wstring SelectedItemOf(HWND combo);
// The folder of the running test program, where the build puts the tool and the stand-ins.
std::wstring FolderOfThisExe();

// The status texts as the user must read them, written out here (not taken from the
// program), so a changed text fails the tests.
struct StatusTexts {
  static inline const std::wstring kNoChanges = L"\u041d\u0435\u0442 \u0438\u0437\u043c\u0435\u043d\u0435\u043d\u0438\u0439.";  // "Нет изменений."
  static inline const std::wstring kChanged =
      L"\u041f\u0440\u043e\u0448\u0438\u0432\u043a\u0430 \u0438\u0437\u043c\u0435\u043d\u0438\u043b\u0430\u0441\u044c!";  // "Прошивка изменилась!"
  static inline const std::wstring kFlashing = L"\u041f\u0440\u043e\u0448\u0438\u0432\u0430\u044e ...";  // "Прошиваю ..."
  static inline const std::wstring kDone = L"\u0413\u043e\u0442\u043e\u0432\u043e.";  // "Готово."
  static inline const std::wstring kFailed = L"\u041e\u0448\u0438\u0431\u043a\u0430 \u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0438!";  // "Ошибка прошивки!"
  // The line the status text carries while the HEX file's folder is not watched begins so.
  static inline const std::wstring kNotWatched =
      L"\u0424\u0430\u0439\u043b \u043d\u0435 \u043e\u0442\u0441\u043b\u0435\u0436\u0438\u0432\u0430\u0435\u0442\u0441\u044f";  // "Файл не отслеживается"
};
// The status picture's text: its state in words, as its tooltip says it.
std::wstring StatusTextOf(HWND main);
// A click on the status picture, as its notification reaches the window.
void ClickStatus(HWND main);
// The system clock in ms (the stand-in avrdude records its start on the same clock).
unsigned long long NowMs();
// Whether the process is still running.
bool ProcessRuns(DWORD pid);
// UTF-8 and UTF-16 as the tool converts them (win32/text_win32.h).
using win32::Narrow;
using win32::Widen;
// A window's place on the screen, and its height.
RECT RectOf(HWND hwnd);
int HeightOf(HWND hwnd);
// The visible top-level windows that belong to a process.
std::vector<HWND> VisibleWindowsOf(DWORD pid);
// A whole file's bytes (empty when it cannot be read), and a file made of these bytes: false,
// and why on the error stream, when it cannot be written (another process holds it open).
std::string FileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// Polls the condition until it holds or the (generous) timeout passes.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms = 20000);

}  // namespace tamrik::testing
