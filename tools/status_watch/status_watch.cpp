// status_watch: prints every change of the running tool's status, read from its window.
//
// The status picture (its control id from the window's layout table) carries its tooltip text as its window
// text, which WM_GETTEXT reads from another process. The text is polled every 50 ms and each
// change is written as one UTF-8 line, "HH:MM:SS.mmm tool: <text>", to standard output.
// Without --wait, the program ends when no tool window is found; with it, it waits for one.
// Either way it begins once the window is ready to be read: the tool makes its window hidden
// and its controls after it, so a window found at once may not have its status picture yet.
// It ends when the window it watched is gone, and only then: a window that does not answer a
// read within a second is still there, its thread busy for a moment (on a loaded machine a
// moment can pass a second), and the changes after it are still written. Each such stretch is
// told on the error stream ("HH:MM:SS.mmm status_watch: ..."), so a status that does not come
// shows whether the tool was answering.
// With --notice it only sends the tool's window the system's "devices changed" notice, as
// Windows does when a device is plugged in or out, and ends.
// With --port PREFIX it waits (30 s at most) until the tool's port list holds items and its
// selected one begins with PREFIX, or, for an empty PREFIX, none is selected: a port scan has
// ended with that result. Exit code 0 then, 1 otherwise.
#include <windows.h>
#include <dbt.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "ui/main_window_layout.h"
#include "win32/text_win32.h"

namespace {

constexpr wchar_t kMainClass[] = L"TamrikUploaderMainForm";
constexpr int kStatusId = static_cast<int>(tamrik::ControlId::StatusImage);
constexpr int kPortListId = static_cast<int>(tamrik::ControlId::PortCombo);
constexpr DWORD kPortWaitMs = 30000;
constexpr DWORD kPollMs = 50;
constexpr UINT kReadTimeoutMs = 1000;  // a read of the status text waits this long for an answer

// Writes the bytes as they are: to a pipe or a file they arrive as UTF-8.
void Write(const std::string& line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string Stamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u.%03u ", t.wHour, t.wMinute, t.wSecond,
                t.wMilliseconds);
  return stamp;
}

void Print(const std::string& text) {
  const std::string stamp = Stamp();
  std::string line = stamp + "tool: ";
  // A reason on further lines is indented under the first.
  for (char c : text) {
    if (c == '\r') continue;
    line += c;
    if (c == '\n') line += std::string(stamp.size() + 6, ' ');
  }
  Write(line + "\n");
}

// The status text, or false when the window does not answer (gone, busy or hung).
bool ReadStatus(HWND main, std::wstring& text) {
  HWND status = GetDlgItem(main, kStatusId);
  if (status == nullptr) return false;
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(status, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kReadTimeoutMs, &length))
    return false;
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(status, WM_GETTEXT, buffer.size(),
                           reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG, kReadTimeoutMs,
                           &copied))
    return false;
  buffer.resize(static_cast<std::size_t>(copied));
  text = buffer;
  return true;
}

struct Search {
  HWND any = nullptr;    // a window of the tool's class
  HWND ready = nullptr;  // one that is shown and has its status picture
};

BOOL CALLBACK SearchProc(HWND hwnd, LPARAM lp) {
  auto* search = reinterpret_cast<Search*>(lp);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (std::wcscmp(name, kMainClass) != 0) return TRUE;
  search->any = hwnd;
  if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, kStatusId) != nullptr) {
    search->ready = hwnd;
    return FALSE;
  }
  return TRUE;
}

Search SearchWindows() {
  Search search;
  EnumWindows(SearchProc, reinterpret_cast<LPARAM>(&search));
  return search;
}

// True once the port list holds items and the selected one begins with the prefix (none is
// selected, for an empty prefix).
bool PortListed(const std::wstring& prefix) {
  HWND main = FindWindowW(kMainClass, nullptr);
  HWND list = main != nullptr ? GetDlgItem(main, kPortListId) : nullptr;
  DWORD_PTR count = 0;
  if (list == nullptr || !SendMessageTimeoutW(list, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 1000, &count) ||
      static_cast<LRESULT>(count) <= 0)
    return false;
  DWORD_PTR selected = 0;
  if (!SendMessageTimeoutW(list, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 1000, &selected)) return false;
  if (prefix.empty() || static_cast<LRESULT>(selected) < 0) return prefix.empty() && static_cast<LRESULT>(selected) < 0;
  wchar_t text[256] = {};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(list, CB_GETLBTEXTLEN, selected, 0, SMTO_ABORTIFHUNG, 1000, &length) || length >= 256 ||
      !SendMessageTimeoutW(list, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                           &length))
    return false;
  return std::wstring(text).compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  const bool wait = argc > 1 && std::strcmp(argv[1], "--wait") == 0;
  if (argc > 1 && std::strcmp(argv[1], "--notice") == 0) {
    HWND tool = FindWindowW(kMainClass, nullptr);
    DWORD_PTR result = 0;
    return tool != nullptr &&
                   SendMessageTimeoutW(tool, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_NORMAL, 5000, &result)
               ? 0
               : 1;
  }
  if (argc > 2 && std::strcmp(argv[1], "--port") == 0) {
    const std::wstring prefix = tamrik::win32::Widen(argv[2]);
    for (DWORD waited = 0; waited < kPortWaitMs; waited += kPollMs) {
      if (PortListed(prefix)) return 0;
      Sleep(kPollMs);
    }
    std::fprintf(stderr, "status_watch: the port list did not show \"%s\"\n", argv[2]);
    return 1;
  }
  HWND main = nullptr;
  bool seen = false;
  for (;;) {
    const Search search = SearchWindows();
    main = search.ready;
    seen = seen || search.any != nullptr;
    // Without --wait, a window that is still coming up is waited for; none at all ends it.
    if (main != nullptr || (!wait && search.any == nullptr)) break;
    Sleep(kPollMs);
  }
  if (main == nullptr) {
    std::fprintf(stderr, seen ? "status_watch: the window closed before it was shown\n"
                              : "status_watch: no window of class TamrikUploaderMainForm\n");
    return 1;
  }
  std::wstring shown;
  bool first = true;
  bool answering = true;
  while (IsWindow(main)) {
    std::wstring text;
    if (!ReadStatus(main, text)) {
      if (answering && IsWindow(main)) {
        std::fprintf(stderr, "%sstatus_watch: the window did not answer within %u ms; still watching\n",
                     Stamp().c_str(), kReadTimeoutMs);
        std::fflush(stderr);
      }
      answering = false;
    } else {
      answering = true;
      if (first ? !text.empty() : text != shown) {
        Print(tamrik::win32::Narrow(text));
        shown = text;
        first = false;
      }
    }
    Sleep(kPollMs);
  }
  Print("(the window has closed)");
  return 0;
}
