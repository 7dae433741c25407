// A stand-in for avrdude.exe in the tests: it records how it was started and plays a script.
//
// It reads avrdude.script from the same folder whole and closes it, then appends one line per
// start to avrdude.log beside itself (UTF-8): the start time in ms of the system clock, the
// process id, its console window ("none", "hidden" or "visible"), the current folder and the
// whole command line, separated by tabs. So a start in the log means its script has been read:
// a test that sees it may write the next run's script at once. (Logged before the read, a test
// writing the next script then met a stand-in still reading this one: its write was refused
// as a sharing violation, or this start played the next run's script.)
// Then it plays the script, one command a line:
//   wait MS              pause
//   err TEXT             write TEXT to the error stream (\n, \r, \t, \xNN and \\ escapes)
//   hashes N MS          write N "#" one at a time, MS apart (avrdude's progress in a pipe)
//   flood MB             write MB megabytes of text lines to the error stream
//   hang                 wait for ever, writing nothing
//   lend PID             hand a copy of the error stream to process PID, where it stays open
//                        after this process has been ended: as with an avrdude stuck in a
//                        serial driver, which cannot be ended, the stream never runs dry
//   waitfile NAME        wait until a file NAME exists beside it (a test's signal)
//   exit CODE            end with CODE
// Without a script it writes one line and exits with 0.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "win32/text_win32.h"

namespace {

using tamrik::win32::Narrow;

std::wstring Folder() {
  wchar_t path[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring s(path);
  return s.substr(0, s.find_last_of(L'\\'));
}

unsigned long long NowMs() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  return ((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
}

void WriteErr(const std::string& bytes) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

const char* ConsoleWindow() {
  const HWND console = ::GetConsoleWindow();
  if (console == nullptr) return "none";
  return ::IsWindowVisible(console) ? "visible" : "hidden";
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char c = s[++i];
    if (c == 'x' && i + 2 < s.size()) {  // \xNN: one byte, such as a letter of the ANSI code page
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
      continue;
    }
    out.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
  }
  return out;
}

}  // namespace

int wmain() {
  const std::wstring folder = Folder();
  wchar_t cwd[MAX_PATH * 4] = {};
  ::GetCurrentDirectoryW(MAX_PATH * 4, cwd);
  const unsigned long long started = NowMs();
  std::stringstream script;
  bool scripted = false;
  {
    std::ifstream file(std::filesystem::path(folder + L"\\avrdude.script"), std::ios::binary);
    if (file) {
      script << file.rdbuf();
      scripted = true;
    }
  }
  {
    std::ofstream log(std::filesystem::path(folder + L"\\avrdude.log"), std::ios::app | std::ios::binary);
    log << started << '\t' << ::GetCurrentProcessId() << '\t' << ConsoleWindow() << '\t' << Narrow(cwd) << '\t'
        << Narrow(::GetCommandLineW()) << '\n';
  }
  if (!scripted) {
    WriteErr("avrdude done.  Thank you.\n");
    return 0;
  }
  std::string line;
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "wait") {
      DWORD ms = 0;
      in >> ms;
      ::Sleep(ms);
    } else if (command == "err") {
      WriteErr(Unescape(line.size() > 4 ? line.substr(4) : ""));
    } else if (command == "hashes") {
      int n = 0;
      DWORD ms = 0;
      in >> n >> ms;
      for (int i = 0; i < n; ++i) {
        WriteErr("#");
        ::Sleep(ms);
      }
    } else if (command == "flood") {
      int mb = 0;
      in >> mb;
      const std::string chunk = std::string(1023, 'x') + "\n";
      for (int i = 0; i < mb * 1024; ++i) WriteErr(chunk);
    } else if (command == "lend") {
      DWORD pid = 0;
      in >> pid;
      const HANDLE holder = ::OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
      HANDLE copy = nullptr;
      if (holder != nullptr) {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_ERROR_HANDLE), holder, &copy, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
        ::CloseHandle(holder);
      }
    } else if (command == "waitfile") {
      std::string name;
      in >> name;
      const std::wstring path = folder + L"\\" + tamrik::win32::Widen(name);
      while (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) ::Sleep(10);
    } else if (command == "hang") {
      ::Sleep(INFINITE);
    } else if (command == "exit") {
      int code = 0;
      in >> code;
      return code;
    }
  }
  return 0;
}
