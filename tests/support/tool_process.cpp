#include "support/tool_process.h"

#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tamrik::testing {
namespace {

// Travels by address through the LPARAM of EnumWindows: the first three members are the search,
// and found stays null unless FindProc meets a match.
struct FindContext {
  DWORD pid;
  const wchar_t* class_name;
  bool visible_only;
  HWND found;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM lp) {
  auto* ctx = reinterpret_cast<FindContext*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd, cls, 64);
  if (pid == ctx->pid && wcscmp(cls, ctx->class_name) == 0 && (!ctx->visible_only || ::IsWindowVisible(hwnd))) {
    ctx->found = hwnd;
    // FALSE ends the enumeration, so the first match is kept and later ones cannot overwrite it.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

ToolFolder::ToolFolder() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  // A name of its own: the next number whose folder could be created.
  const std::wstring stem = std::wstring(temp) + L"tamrik_e2e_" + std::to_wstring(::GetCurrentProcessId()) + L"_";
  // CreateDirectoryW fails on a name that exists, so creating the folder also claims it. If the
  // folder ending in _0 is left from a process that had the same id, the loop goes on to _1.
  for (unsigned n = 0; n < 100000; ++n) {
    path_ = stem + std::to_wstring(n);
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
  ::CopyFileW((FolderOfThisExe() + L"\\tamrik_uploader.exe").c_str(), exe().c_str(), FALSE);
}

ToolFolder::~ToolFolder() {
  // SHFileOperationW reads a list of paths that ends with two nulls. One is appended here and
  // c_str() supplies the other.
  std::wstring from = path_ + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // Keeps the shell from showing a confirmation or an error dialog, which would stop an unattended
  // test run.
  op.fFlags = FOF_NO_UI;
  ::SHFileOperationW(&op);
}

bool ToolFolder::HasSettingsFile() const {
  return ::GetFileAttributesW(settings_file().c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ToolFolder::Read(const wchar_t* section, const wchar_t* key) const {
  std::wstring buf(32768, L'\0');
  // The default text tells an absent key, section or file from a key with an empty value. The
  // returned count leaves out the terminating null, so it is the exact length for the resize.
  const DWORD n = ::GetPrivateProfileStringW(section, key, L"<missing>", buf.data(), 32768, settings_file().c_str());
  buf.resize(n);
  return buf;
}

// The final call, with null for section, key and value, asks Windows to flush its cached copy of
// the file, so that the tool's process reads the new value.
void ToolFolder::Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) const {
  if (!HasSettingsFile()) {
    // The UTF-16 byte order mark makes the profile functions store Unicode; in a file without it
    // they would write ANSI text and lose characters outside the code page. This runs for an
    // absent file only, because opening the stream empties an existing one.
    std::ofstream(std::filesystem::path(settings_file()), std::ios::binary) << "\xFF\xFE";
  }
  ::WritePrivateProfileStringW(section, key, value.c_str(), settings_file().c_str());
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, settings_file().c_str());
}

void ToolFolder::AddAvrdudeTo(const std::wstring& folder, const std::string& script) {
  ::CopyFileW((FolderOfThisExe() + L"\\avrdude_double.exe").c_str(), (folder + L"\\avrdude.exe").c_str(), FALSE);
  // Binary mode keeps the script's line ends exactly as the test wrote them.
  std::ofstream(std::filesystem::path(folder + L"\\avrdude.script"), std::ios::binary) << script;
}

void ToolFolder::Signal(const std::string& name) const { WriteFileBytes(path_ + L"\\" + Widen(name), ""); }

// Each log line is one start, with five fields separated by tabs. A folder without a log gives an
// empty list, while a line whose time or process id is not a number makes std::stoull or
// std::stoul throw.
std::vector<ToolFolder::AvrdudeStart> ToolFolder::AvrdudeStartsIn(const std::wstring& folder) {
  std::vector<AvrdudeStart> starts;
  std::ifstream log(std::filesystem::path(folder + L"\\avrdude.log"), std::ios::binary);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    AvrdudeStart s{};
    std::string at, pid;
    std::getline(in, at, '\t');
    std::getline(in, pid, '\t');
    std::getline(in, s.console_window, '\t');
    std::getline(in, s.folder, '\t');
    // Read to the end of the line rather than to a tab, so tabs inside the command line are kept.
    std::getline(in, s.command_line);
    s.at_ms = std::stoull(at);
    s.pid = static_cast<DWORD>(std::stoul(pid));
    starts.push_back(s);
  }
  return starts;
}

ToolProcess::ToolProcess(const ToolFolder& folder, const std::wstring& arguments, const std::wstring& current_folder) {
  // CreateProcessW gets no separate program name and takes it from this line, so the quotes are
  // needed when the temporary folder's path has spaces.
  std::wstring command = L"\"" + folder.exe() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  const std::wstring cwd = current_folder.empty() ? folder.path() : current_folder;
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &info_)) {
    const DWORD error = ::GetLastError();
    // A null hProcess is the mark of a tool that never started; the destructor, WaitForWindow and
    // ReportWindows test for it.
    info_ = PROCESS_INFORMATION{};
    std::fprintf(stderr, "the tool could not be started: error %lu\n", error);
  }
}

ToolProcess::~ToolProcess() {
  if (info_.hProcess != nullptr) {
    // A zero timeout only asks whether the process still runs. TerminateProcess returns before the
    // process is gone, hence the second wait: a folder destroyed after this object can delete the
    // executable only once it is no longer in use.
    if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(info_.hProcess, 1);
      ::WaitForSingleObject(info_.hProcess, 5000);
    }
    ::CloseHandle(info_.hProcess);
    ::CloseHandle(info_.hThread);
  }
}

HWND ToolProcess::FindWindowOfProcess(const wchar_t* class_name, bool visible_only) const {
  FindContext ctx{info_.dwProcessId, class_name, visible_only, nullptr};
  ::EnumWindows(&FindProc, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

HWND ToolProcess::WaitForWindow(const wchar_t* class_name, DWORD timeout_ms) const {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    // Looking comes before the checks for giving up, so even a zero timeout gets one look.
    if (HWND h = FindWindowOfProcess(class_name, true)) return h;
    // The wait on the process handle is also the 20 ms pause between looks, and it returns at once
    // when the tool exits. The null test must come first, as there is no handle to wait on without
    // a process.
    if (info_.hProcess == nullptr || ::GetTickCount64() > end ||
        ::WaitForSingleObject(info_.hProcess, 20) == WAIT_OBJECT_0) {
      ReportWindows(class_name);
      return nullptr;
    }
  }
}

namespace {

// Under Wine: the stacks of every thread of a process, as Wine's debugger prints them (it
// prints every process; the sections of the others are left out). Elsewhere nothing.
void ReportThreads(DWORD pid) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring out_path = std::wstring(temp) + L"tamrik_e2e_stacks_" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  // The handle must be inheritable, and CreateProcessW below is told to pass handles on; otherwise
  // the debugger could not write to the file.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = ::CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  std::wstring command = L"winedbg.exe --command \"bt all\"";
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
  }
  ::CloseHandle(out);
  char header[64];
  // The id is matched as at least four hex digits: process 420 gives " in process 01a4 ". The
  // spaces at both ends keep it from matching part of a longer id.
  std::snprintf(header, sizeof header, " in process %04lx ", pid);
  std::ifstream in(std::filesystem::path(out_path), std::ios::binary);
  std::string line;
  bool ours = false;
  while (std::getline(in, line)) {
    // Without this the blank line that ends a section would hold a carriage return and not count
    // as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Backtracing for thread", 0) == 0) ours = line.find(header) != std::string::npos;
    if (line.empty()) ours = false;  // a section ends with an empty line
    if (ours) std::fprintf(stderr, "  %s\n", line.c_str());
  }
  // Windows does not delete a file while a handle without delete sharing is open, so the stream is
  // closed first.
  in.close();
  ::DeleteFileW(out_path.c_str());
}

}  // namespace

// What a test that found no window needs to know: whether the tool runs, and which
// top-level windows exist (its own, and any other visible one, such as a crash dialog).
void ToolProcess::ReportWindows(const wchar_t* class_name) const {
  DWORD code = 0;
  if (info_.hProcess == nullptr) {
    std::fprintf(stderr, "no %ls window: the tool was never started\n", class_name);
  } else if (::GetExitCodeProcess(info_.hProcess, &code) && code != STILL_ACTIVE) {
    std::fprintf(stderr, "no %ls window: the tool ended with code 0x%lx\n", class_name, code);
  } else {
    std::fprintf(stderr, "no visible %ls window: the tool (pid %lu) still runs\n", class_name, info_.dwProcessId);
    ReportThreads(info_.dwProcessId);
  }
  // The callback is a lambda without captures, as EnumWindows needs a plain function pointer, so
  // the id reaches it by address.
  DWORD tool_pid = info_.dwProcessId;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        const bool own = pid == *reinterpret_cast<const DWORD*>(lp);
        // The tool's hidden windows are listed too, which shows a window that was created but not
        // made visible.
        if (own || ::IsWindowVisible(hwnd)) {
          wchar_t cls[64] = {};
          ::GetClassNameW(hwnd, cls, 64);
          wchar_t text[128] = {};
          ::GetWindowTextW(hwnd, text, 128);  // sends nothing to another process: safe with a hung one
          std::fprintf(stderr, "  window of pid %lu%s: class %ls, visible %d, text \"%ls\"\n", pid,
                       own ? " (the tool)" : "", cls, ::IsWindowVisible(hwnd) ? 1 : 0, text);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tool_pid));
}

DWORD ToolProcess::WaitForExit(DWORD timeout_ms) const {
  // A wait that fails is reported like a timeout, so STILL_ACTIVE means that no exit was seen.
  if (::WaitForSingleObject(info_.hProcess, timeout_ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::wstring TextOf(HWND hwnd) {
  std::wstring buf(8192, L'\0');
  // GetWindowTextW cannot fetch the text of a control in another process, so the message is sent
  // directly. The call blocks until the tool's thread answers, and text beyond 8191 characters is
  // cut off.
  const LRESULT n = ::SendMessageW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
  buf.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return buf;
}

std::wstring FolderOfThisExe() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L'\\'));
}

HWND ControlOf(HWND main, ControlId id) { return ::GetDlgItem(main, static_cast<int>(id)); }

std::vector<std::wstring> ItemsOf(HWND combo) {
  std::vector<std::wstring> items;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LRESULT len = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // CB_GETLBTEXTLEN leaves out the terminating null, which CB_GETLBTEXT writes, hence the extra
    // character. Storing c_str() drops it again, so items compare equal to plain literals.
    std::wstring text(len == CB_ERR ? 0 : static_cast<std::size_t>(len) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    items.push_back(text.c_str());
  }
  return items;
}

std::wstring SelectedItemOf(HWND combo) {
  const int i = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const std::vector<std::wstring> items = ItemsOf(combo);
  // With nothing selected the index is CB_ERR, which is -1. The upper bound matters because the
  // tool keeps running and may shorten its list between the messages.
  return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(i)] : L"";
}

std::wstring StatusTextOf(HWND main) { return TextOf(ControlOf(main, ControlId::StatusImage)); }

// Posted, not sent, so the test goes on at once even if the tool opens a modal dialog while
// handling the click.
void ClickStatus(HWND main) {
  const int id = static_cast<int>(ControlId::StatusImage);
  ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(ControlOf(main, ControlId::StatusImage)));
}

unsigned long long NowMs() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  // FILETIME counts units of 100 ns, so 10000 of them make one millisecond: 25000 units give 2.
  return ((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
}

bool ProcessRuns(DWORD pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (h == nullptr) return false;
  // A process that has ended can still be opened while someone holds a handle to it, so opening it
  // proves nothing; only an unsignalled handle means that it runs.
  const bool runs = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return runs;
}

RECT RectOf(HWND hwnd) {
  RECT rc{};
  ::GetWindowRect(hwnd, &rc);
  return rc;
}

int HeightOf(HWND hwnd) {
  const RECT rc = RectOf(hwnd);
  return rc.bottom - rc.top;
}

std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  // Sharing for writing lets this read a file that another process still has open for writing.
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buf[4096];
  DWORD got = 0;
  while (::ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  ::CloseHandle(f);
  return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    // Error 32 (sharing violation): another process has the file open.
    std::fprintf(stderr, "cannot write %s: error %lu\n", Narrow(path).c_str(), ::GetLastError());
    return false;
  }
  DWORD put = 0;
  // A write that stores fewer bytes than asked counts as a failure too.
  const bool written =
      ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
  if (!written) std::fprintf(stderr, "cannot write %s: error %lu\n", Narrow(path).c_str(), ::GetLastError());
  ::CloseHandle(f);
  return written;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  // The condition is tested before the clock, so one that already holds returns without a pause,
  // and it gets a last test after the final sleep.
  while (!condition()) {
    if (::GetTickCount64() > end) return false;
    ::Sleep(20);
  }
  return true;
}

std::vector<HWND> VisibleWindowsOf(DWORD pid) {
  struct Context {
    DWORD pid;
    std::vector<HWND> found;
  } context{pid, {}};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* c = reinterpret_cast<Context*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        if (owner == c->pid && ::IsWindowVisible(h)) c->found.push_back(h);
        // Unlike FindProc this always continues, as every matching window is wanted.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&context));
  return context.found;
}

}  // namespace tamrik::testing
