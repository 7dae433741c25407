// The tool's rows of the performance table, each beside its anchor measured in this same run
// (the machine is shared and noisy: only figures taken side by side compare). It drives
// copies of the real executable, the anchor windows and the stand-in avrdude, all found
// beside itself, the way a user and a compiler would:
//   - start to the window shown with every setting applied, beside a bare window program
//     and the least window a tool like this needs (rounds interleaved, order rotated);
//   - working set beside the anchors', and CPU over 30 s idle beside the least window's;
//   - a HEX rewrite to the creation of avrdude's process in auto mode, beside the 2,100 ms
//     the design sets;
//   - avrdude's exit (its process's exit time) to the final status shown: "Готово." as the
//     first line of the status picture's text (the lines after it tell the image's size),
//     read from the window server without asking the tool, polled every millisecond;
//   - CPU of the tool and of the Wine server while a hidden run waits on a silent avrdude,
//     beside a reader that peeks the pipes and pauses 1 ms (what a run once cost);
//   - threads and handles after 1,000 path restarts and 100 runs, beside the counts before;
//   - a clean build (the HEX file's folder deleted by a Linux program, then made anew): the
//     folder made to the watch back in place, the HEX file written there to avrdude's process
//     created, and CPU over 30 s while the folder stays missing, beside the idle figure;
//   - with a port scan that takes 3 s (slow_port_tool.exe), the start beside the same start
//     without the wait, and how long a message sent to the window takes to return while a
//     refresh's scan waits, beside the same while nothing runs.
// A row that cannot be measured says so in its cell, and the program then ends with exit
// code 1. The quick form (--quick, with 1 round) takes each row once over short spans (2 s of
// idling, 10 path restarts and 2 runs, a 1 s port scan): it shows that every row can be
// measured, its figures are not for reading.
// The tool's texts are asked for in Russian (Language=ru in its settings), whatever the
// display language.
// Usage: tool_bench.exe WINESERVER_UNIX_PID [ROUNDS [--quick] [ROW...]], rows: start idle
// rewrite exit silent counts clean slowport (all when none is named).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_table.h"
#include "support/process_counts.h"
#include "support/tool_process.h"
#include "support/unix_shell.h"

namespace tamrik::bench {
namespace {

using testing::ToolFolder;

constexpr wchar_t kBareClass[] = L"BenchBareWindow";
constexpr wchar_t kLeastClass[] = L"BenchLeastWindow";
const std::wstring& kChanged = testing::StatusTexts::kChanged;
const std::wstring& kFlashing = testing::StatusTexts::kFlashing;
const std::wstring& kDone = testing::StatusTexts::kDone;
constexpr DWORD kSettleMs = 1000;
constexpr DWORD kTimeoutMs = 20000;
constexpr int kSlowPortNumber = 9;
constexpr DWORD kProbeEveryMs = 20;

// How long and how often the rows measure: the full table's, or the quick form's.
struct Spans {
  int rounds = 9;         // starts of each program, runs to the final status
  int rewrites = 4;       // HEX rewrites, clean builds
  DWORD idle_ms = 30000;  // each idle span
  DWORD silent_ms = 10000;
  int path_restarts = 1000;
  int runs = 100;
  DWORD slow_port_ms = 3000;

  static Spans Full(int rounds) {
    Spans s;
    s.rounds = rounds;
    s.rewrites = std::max(3, rounds / 2);
    return s;
  }
  static Spans Quick(int rounds) { return {rounds, 1, 2000, 2000, 10, 2, 1000}; }
};

std::string Seconds(DWORD ms) { return Number(ms / 1000.0, ms % 1000 == 0 ? 0 : 1) + " s"; }

// The system clock in ms with its fractions, the clock of processes' creation and exit
// times (its precise reading, where the system has one).
double SystemMs() {
  using Precise = void(WINAPI*)(FILETIME*);
  static const auto precise = reinterpret_cast<Precise>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME ft;
  if (precise != nullptr)
    precise(&ft);
  else
    ::GetSystemTimeAsFileTime(&ft);
  return static_cast<double>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000.0;
}

bool PollUntil(const std::function<bool()>& condition, DWORD timeout_ms = kTimeoutMs, DWORD step_ms = 1) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  while (!condition()) {
    if (::GetTickCount64() > end) return false;
    ::Sleep(step_ms);
  }
  return true;
}

// A Linux process seen through Wine's view of /proc. Its processor time is the sum of its
// threads' time on a processor (schedstat, in ns), much finer than the 10 ms ticks of stat.
// A thread that has ended keeps the time it had when last read, so the sum never goes back
// when one ends between two readings (seen under load, the tool's sum 0.4 ms lower after
// 2 s): it misses only what such a thread spent after its last reading.
class LinuxProcess {
 public:
  explicit LinuxProcess(DWORD unix_pid) : id_(unix_pid == 0 ? L"" : std::to_wstring(unix_pid)) {}
  bool known() const { return !id_.empty(); }

  // Negative when the process is unknown.
  double CpuMs() const {
    if (id_.empty()) return -1;
    const std::wstring tasks = Proc() + L"\\" + id_ + L"\\task\\";
    double ns = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((tasks + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return -1;
    do {
      if (found.cFileName[0] == L'.') continue;
      const std::string line = testing::FileBytes(tasks + found.cFileName + L"\\schedstat");
      if (!line.empty()) threads_[found.cFileName] = std::strtod(line.c_str(), nullptr);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    for (const auto& [thread, spent] : threads_) ns += spent;
    return ns / 1e6;
  }

  // Its main thread's alone (the Windows program's first thread, which runs its windows).
  double MainThreadCpuMs() const {
    if (id_.empty()) return -1;
    const std::string line = testing::FileBytes(Proc() + L"\\" + id_ + L"\\task\\" + id_ + L"\\schedstat");
    return line.empty() ? -1 : std::strtod(line.c_str(), nullptr) / 1e6;
  }

  // The Linux process of a Windows program of this prefix started as `exe` (its command
  // line's first word), or 0.
  static DWORD RunningWindowsProgram(const std::wstring& exe) {
    const std::string wanted = testing::Narrow(exe);
    const std::string prefix = "WINEPREFIX=" + Environment("WINEPREFIX");
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((Proc() + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    DWORD pid = 0;
    do {
      if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') continue;
      const std::wstring dir = Proc() + L"\\" + found.cFileName;
      const std::string command = testing::FileBytes(dir + L"\\cmdline");
      if (_stricmp(command.c_str(), wanted.c_str()) != 0) continue;  // the first word ends at its NUL
      const std::string environment = testing::FileBytes(dir + L"\\environ");
      if (environment.find(prefix + '\0') == std::string::npos) continue;
      pid = static_cast<DWORD>(std::wcstoul(found.cFileName, nullptr, 10));
    } while (pid == 0 && ::FindNextFileW(find, &found));
    ::FindClose(find);
    return pid;
  }

 private:
  static std::wstring Proc() {
    static const std::wstring proc = [] {
      using ToDos = wchar_t*(CDECL*)(const char*);
      const auto to_dos = reinterpret_cast<ToDos>(
          reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
      std::wstring path = L"Z:\\proc";
      if (to_dos == nullptr) return path;
      if (wchar_t* dos = to_dos("/proc")) {
        path = dos;
        ::HeapFree(::GetProcessHeap(), 0, dos);
      }
      return path;
    }();
    return proc;
  }
  static std::string Environment(const char* name) {
    char value[4096] = {};
    const DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
  }

  std::wstring id_;  // the folder's name under /proc; empty when unknown
  mutable std::map<std::wstring, double> threads_;  // each thread's time when last read (ns), by its id
};

// A started program, ended at the latest when this is released.
class Program {
 public:
  Program(const std::wstring& exe, const std::wstring& folder, const std::wstring& arguments = L"") : exe_(exe) {
    std::wstring command = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &info_);
  }
  ~Program() {
    if (info_.hProcess == nullptr) return;
    if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(info_.hProcess, 1);
      ::WaitForSingleObject(info_.hProcess, 5000);
    }
    ::CloseHandle(info_.hProcess);
    ::CloseHandle(info_.hThread);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD pid() const { return info_.dwProcessId; }
  bool started() const { return info_.hProcess != nullptr; }

  // Its visible top-level window of this class, or null.
  HWND Window(const wchar_t* class_name) const {
    for (HWND h = ::FindWindowExW(nullptr, nullptr, class_name, nullptr); h != nullptr;
         h = ::FindWindowExW(nullptr, h, class_name, nullptr)) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(h, &pid);
      if (pid == info_.dwProcessId && ::IsWindowVisible(h)) return h;
    }
    return nullptr;
  }
  // Asks the window to close, as Alt+F4 does, and waits for the program to end.
  void Close(HWND window) const {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(info_.hProcess, kTimeoutMs);
  }

  // Its processor time (ms) as Linux counts it. Wine's GetProcessTimes leaves another
  // process's times at zero, so the Linux process that runs this program is looked up.
  double CpuMs() const { return Linux().CpuMs(); }
  double MainThreadCpuMs() const { return Linux().MainThreadCpuMs(); }
  double WorkingSetKb() const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(info_.hProcess, &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.WorkingSetSize) / 1024.0;
  }

 private:
  const LinuxProcess& Linux() const {
    if (!linux_.known()) linux_ = LinuxProcess(LinuxProcess::RunningWindowsProgram(exe_));
    return linux_;
  }

  std::wstring exe_;
  mutable LinuxProcess linux_{0};
  PROCESS_INFORMATION info_{};
};

// From the start of the program to its window shown, painted, and its thread back in its
// message loop (a message sent to the window returns only then).
struct Shown {
  std::unique_ptr<Program> program;
  HWND window = nullptr;
  double ms = 0;
};

Shown StartAndShow(const std::wstring& exe, const std::wstring& folder, const wchar_t* class_name) {
  Shown shown;
  const double start = NowMs();
  shown.program = std::make_unique<Program>(exe, folder);
  if (!shown.program->started()) return shown;
  PollUntil([&] { return (shown.window = shown.program->Window(class_name)) != nullptr; });
  if (shown.window == nullptr) return shown;
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(shown.window, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &result);
  shown.ms = NowMs() - start;
  return shown;
}

std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return bytes;
}

int LogLines(const std::wstring& folder) {
  const std::string log = testing::FileBytes(folder + L"\\avrdude.log");
  int n = 0;
  for (char c : log) n += c == '\n' ? 1 : 0;
  return n;
}

// The last start the stand-in logged in this folder, once there are more than `seen`.
std::optional<ToolFolder::AvrdudeStart> WaitForStart(const std::wstring& folder, int seen, DWORD step_ms = 1) {
  if (!PollUntil([&] { return LogLines(folder) > seen; }, kTimeoutMs, step_ms)) return std::nullopt;
  return ToolFolder::AvrdudeStartsIn(folder).back();
}

std::wstring StatusText(HWND main) {
  // Read from the window server, so the tool's thread is not asked (and not slowed).
  wchar_t text[256] = {};
  ::GetWindowTextW(testing::ControlOf(main, ControlId::StatusImage), text, 256);
  return text;
}

// Whether the status text is this status: its first line is the status's text, alone or
// followed by a space and more (a run's progress, a failure's reason). Lines after it (the
// image's size, a note) do not count.
bool IsStatus(const std::wstring& shown, const std::wstring& status) {
  const std::wstring first = shown.substr(0, shown.find(L'\n'));
  return first == status || (first.size() > status.size() && first.compare(0, status.size(), status) == 0 &&
                             first[status.size()] == L' ');
}

void Rewrite(const std::wstring& path) {
  HANDLE f = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  static constexpr char kLine[] = ":00000001FF\r\n";
  DWORD put = 0;
  ::WriteFile(f, kLine, sizeof kLine - 1, &put, nullptr);
  ::CloseHandle(f);
}

// The start row: the three programs in turn, the order rotated each round after one round
// of warming up.
struct StartFigures {
  Samples bare, least, tool;
};

StartFigures MeasureStarts(const ToolFolder& tool, const std::string& settings, int rounds) {
  const std::wstring here = testing::FolderOfThisExe();
  const std::wstring bare_exe = here + L"\\bare_window_bench.exe";
  const std::wstring least_exe = here + L"\\least_window_bench.exe";
  StartFigures figures;
  const std::function<void(bool)> starts[3] = {
      [&](bool keep) {
        Shown s = StartAndShow(bare_exe, here, kBareClass);
        if (keep && s.window) figures.bare.Add(s.ms);
        if (s.window) s.program->Close(s.window);
      },
      [&](bool keep) {
        Shown s = StartAndShow(least_exe, here, kLeastClass);
        if (keep && s.window) figures.least.Add(s.ms);
        if (s.window) s.program->Close(s.window);
      },
      [&](bool keep) {
        testing::WriteFileBytes(tool.settings_file(), settings);
        Shown s = StartAndShow(tool.exe(), tool.path(), testing::kMainClass);
        if (keep && s.window) figures.tool.Add(s.ms);
        if (s.window) s.program->Close(s.window);
      },
  };
  for (int round = -1; round < rounds; ++round)
    for (int k = 0; k < 3; ++k) starts[(k + std::max(round, 0)) % 3](round >= 0);
  return figures;
}

// Process times of another process, from the system: creation and exit moments on the
// system clock, in ms (Wine reports these right; only the processor times it leaves at zero).
struct Moments {
  double created_ms = 0;
  double exited_ms = 0;
};

Moments MomentsOf(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return {};
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return {ms(created), ms(exited)};
}

// When the system created the process, on the system clock; nothing when it cannot be opened.
std::optional<double> CreatedMs(DWORD pid) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return std::nullopt;
  const double created = MomentsOf(process).created_ms;
  ::CloseHandle(process);
  return created;
}

// The tool started once in its folder, with every setting stored, for the rows after the
// start: hidden runs, auto mode.
struct Session {
  const LinuxProcess& server;
  const Spans spans;
  Unmeasured unmeasured;
  ToolFolder tool;
  std::wstring firmware;
  std::wstring hex;
  std::string settings;
  Shown running;

  Session(const LinuxProcess& s, const Spans& sp) : server(s), spans(sp) {
    firmware = tool.path() + L"\\firmware";
    ::CreateDirectoryW(firmware.c_str(), nullptr);
    hex = firmware + L"\\blink.hex";
    testing::WriteFileBytes(hex, ":00000001FF\r\n");
    tool.AddAvrdude("exit 0\n");
    settings = Utf16File(L"[Init]\r\nHEX=" + hex +
                         L"\r\nConsol=0\r\nAuto=1\r\nArduino=Nano\r\nPort=COM3\r\nLanguage=ru\r\n"
                         L"[position]\r\nLeft=300\r\nTop=200\r\nWidth=119\r\nHeight=212\r\n");
  }
  bool Start() {
    testing::WriteFileBytes(tool.settings_file(), settings);
    running = StartAndShow(tool.exe(), tool.path(), testing::kMainClass);
    return running.window != nullptr;
  }
  HWND main() const { return running.window; }
  const Program& program() const { return *running.program; }
  DWORD pid() const { return running.program->pid(); }
  std::wstring status() const { return StatusText(running.window); }
  bool WaitForStatus(const std::wstring& text) const {
    return PollUntil([&] { return IsStatus(StatusText(running.window), text); });
  }
  // The cell of a figure that could not be taken (the row prints, the run fails).
  std::string NotMeasured(const std::string& why) { return unmeasured.Because(why); }
  // ", 2 of 9 missed" where rounds were lost, counted as a row not measured.
  std::string Missed(int missed, int of) {
    if (missed == 0) return "";
    return "; " + unmeasured.Because(std::to_string(missed) + " of " + std::to_string(of) + " missed");
  }
};

// The processor time (ms) each reader's process spends over the next `ms`; -1 where unknown.
std::vector<double> CpuOver(const std::vector<std::function<double()>>& readers, DWORD ms) {
  std::vector<double> before;
  for (const auto& read : readers) before.push_back(read());
  ::Sleep(ms);
  std::vector<double> spent;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    const double after = readers[i]();
    spent.push_back(before[i] < 0 || after < 0 ? -1 : after - before[i]);
  }
  return spent;
}

std::string Cpu(double ms) { return ms < 0 ? "?" : Number(ms, 1); }

void StartRow(Session& session) {
  const int rounds = session.spans.rounds;
  const StartFigures starts = MeasureStarts(session.tool, session.settings, rounds);
  const int missed = 3 * rounds - static_cast<int>(starts.tool.size() + starts.least.size() + starts.bare.size());
  PrintRow("Start to the window shown, every setting applied (ms; median (min-max) of " + std::to_string(rounds) +
               " starts each, interleaved)",
           (starts.tool.empty() ? session.NotMeasured("the tool's window never showed") : starts.tool.Summary()) +
               session.Missed(missed, 3 * rounds),
           "least window " + starts.least.Summary() + "; bare window " + starts.bare.Summary(),
           Ratio(starts.tool.Median(), starts.least.Median()) + " the least window; " +
               Ratio(starts.tool.Median(), starts.bare.Median()) + " the bare one",
           "within 1.1x the least window");
}

// Working set beside the anchors' (all three shown and settled), then processor time over
// 30 s of idling beside the least window's over the same 30 s.
double IdleRows(Session& session) {
  const std::wstring here = testing::FolderOfThisExe();
  Shown least = StartAndShow(here + L"\\least_window_bench.exe", here, kLeastClass);
  Shown bare = StartAndShow(here + L"\\bare_window_bench.exe", here, kBareClass);
  ::Sleep(kSettleMs);
  const double tool = session.program().WorkingSetKb();
  const double least_kb = least.window != nullptr ? least.program->WorkingSetKb() : 0;
  const double bare_kb = bare.window != nullptr ? bare.program->WorkingSetKb() : 0;
  PrintRow("Working set after the start (KB)",
           tool > 0 && least_kb > 0 && bare_kb > 0 ? Number(tool)
                                                   : session.NotMeasured("a window did not show, or its working set "
                                                                         "could not be read"),
           "bare window " + Number(bare_kb) + "; least window " + Number(least_kb),
           Ratio(tool, bare_kb) + " the bare window; " + Ratio(tool, least_kb) + " the least",
           "within 1.4x the bare window");
  if (bare.window != nullptr) bare.program->Close(bare.window);
  const DWORD idle_ms = session.spans.idle_ms;
  const std::vector<double> spent = CpuOver({[&] { return session.program().CpuMs(); },
                                             [&] { return least.window != nullptr ? least.program->CpuMs() : -1; },
                                             [&] { return session.server.CpuMs(); }},
                                            idle_ms);
  PrintRow("CPU over " + Seconds(idle_ms) + " idle (ms)",
           spent[0] < 0 ? session.NotMeasured("the tool's processor time could not be read")
                        : "tool " + Cpu(spent[0]) + "; Wine server " + Cpu(spent[2]),
           "least window " + Cpu(spent[1]) + " over the same " + Seconds(idle_ms),
           spent[0] < 0 ? "-" : Number(spent[0] / idle_ms * 100, 3) + "% of a core", "about zero, no timer running");
  if (least.window != nullptr) least.program->Close(least.window);
  return spent[0];
}

// How long CreateProcessW takes until the system has created the process (started hidden in
// a console of its own, held suspended and ended unrun).
double CreateProcessMs(const std::wstring& exe) {
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  const double call = SystemMs();
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr,
                        nullptr, &si, &info))
    return 0;
  const double created = MomentsOf(info.hProcess).created_ms;
  ::TerminateProcess(info.hProcess, 0);
  ::WaitForSingleObject(info.hProcess, 5000);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  return created - call;
}

// A rewrite of the HEX file to the moment the system creates avrdude's process, in auto
// mode, with the two moments between: the rewrite seen (status 1) and the run started when
// the delay ends (status 2). The stand-in waits a little before it exits, so its times can
// still be read.
void RewriteRow(Session& session) {
  const int rounds = session.spans.rewrites;
  session.tool.AddAvrdude("wait 300\nexit 0\n");
  Samples seen_at, started_at, created_at, create_process;
  std::string lost;
  for (int round = 0; round < rounds; ++round) {
    const int seen = LogLines(session.tool.path());
    const double written = SystemMs();
    Rewrite(session.hex);
    if (!session.WaitForStatus(kChanged)) {
      lost = "the rewrite was not seen";
      break;
    }
    seen_at.Add(SystemMs() - written);
    if (!session.WaitForStatus(kFlashing)) {
      lost = "the run did not start";
      break;
    }
    started_at.Add(SystemMs() - written);
    const auto start = WaitForStart(session.tool.path(), seen, 5);
    if (!start) {
      lost = "avrdude did not start";
      break;
    }
    if (const auto created = CreatedMs(start->pid)) created_at.Add(*created - written);
    if (!session.WaitForStatus(kDone)) {
      lost = "no final status";
      break;
    }
    ::Sleep(200);
    create_process.Add(CreateProcessMs(session.tool.path() + L"\\avrdude.exe"));
  }
  PrintRow("HEX rewrite to avrdude's process created, auto mode (ms; " + std::to_string(created_at.size()) +
               " rewrites)",
           lost.empty() && static_cast<int>(created_at.size()) == rounds
               ? created_at.Summary()
               : session.NotMeasured(lost.empty() ? "avrdude's process could not be opened" : lost) + " (" +
                     std::to_string(created_at.size()) + " of " + std::to_string(rounds) + " taken: " +
                     created_at.Summary() + ")",
           "2,100 set by the design (2,000 delay + 100 start timer); CreateProcessW alone, from the call to the "
           "process created: " + create_process.Summary(),
           (created_at.Median() >= 2100 ? "+" : "") + Number(created_at.Median() - 2100) + " ms; the rewrite seen at " +
               Number(seen_at.Median()) + ", the run started at " + Number(started_at.Median()),
           "within 30 ms of 2,100");
}

// avrdude's exit (its process's exit time) to "Готово." as the status picture's text. The
// stand-in lives a second, so that its process is surely still there to be opened.
void ExitRow(Session& session) {
  const int rounds = session.spans.rounds;
  session.tool.AddAvrdude("wait 1000\nexit 0\n");
  Samples to_status;
  int missed = 0;
  for (int round = 0; round < rounds; ++round) {
    const int seen = LogLines(session.tool.path());
    testing::ClickStatus(session.main());
    const auto start = WaitForStart(session.tool.path(), seen);
    HANDLE avrdude = start ? ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, start->pid) : nullptr;
    if (avrdude == nullptr) {
      ++missed;
      session.WaitForStatus(kDone);
      continue;
    }
    ::WaitForSingleObject(avrdude, kTimeoutMs);
    const bool done = session.WaitForStatus(kDone);
    const double shown = SystemMs();
    if (done)
      to_status.Add(shown - MomentsOf(avrdude).exited_ms);
    else
      ++missed;
    ::CloseHandle(avrdude);
  }
  PrintRow("avrdude's exit to the final status shown (ms; " + std::to_string(to_status.size()) + " runs)",
           (to_status.empty() ? session.NotMeasured("no run ended with its final status") : to_status.Summary(1)) +
               (to_status.empty() ? "" : session.Missed(missed, rounds)),
           "-", "status text polled every 1 ms", "under 50 ms");
}

// A hidden run waiting on a silent avrdude, beside the reader a run once had, each over the
// same span, each with the Wine server's time over that span.
void SilentRunRow(Session& session) {
  session.tool.AddAvrdude("hang\n");
  const int seen = LogLines(session.tool.path());
  testing::ClickStatus(session.main());
  const auto start = WaitForStart(session.tool.path(), seen);
  ::Sleep(300);
  const std::vector<double> tool = CpuOver({[&] { return session.program().CpuMs(); },
                                            [&] { return session.server.CpuMs(); },
                                            [&] { return session.program().MainThreadCpuMs(); }},
                                           session.spans.silent_ms);
  if (start) {
    HANDLE avrdude = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, start->pid);
    if (avrdude != nullptr) {
      ::TerminateProcess(avrdude, 0);
      ::WaitForSingleObject(avrdude, 5000);
      ::CloseHandle(avrdude);
    }
  }

  ToolFolder folder;
  folder.AddAvrdude("hang\n");
  std::vector<double> reader;
  bool reader_started = false;
  {
    Program peek(testing::FolderOfThisExe() + L"\\peek_reader_bench.exe", folder.path(), L"\"" + folder.path() + L"\"");
    reader_started = WaitForStart(folder.path(), 0).has_value();
    ::Sleep(300);
    reader = CpuOver({[&] { return peek.CpuMs(); }, [&] { return session.server.CpuMs(); }}, session.spans.silent_ms);
  }  // ended, and its avrdude with it
  std::string measured = "tool " + Cpu(tool[0]) + " (its window thread, which plays the flashing animation, " +
                         Cpu(tool[2]) + "); Wine server " + Cpu(tool[1]);
  if (!start || !reader_started)
    measured = session.NotMeasured(!start ? "the tool's avrdude did not start" : "the reader's avrdude did not start");
  else if (tool[0] < 0 || reader[0] < 0)
    measured = session.NotMeasured("a processor time could not be read");
  PrintRow("CPU while a hidden run waits " + Seconds(session.spans.silent_ms) + " on a silent avrdude (ms)", measured,
           "1 ms peek-and-pause reader " + Cpu(reader[0]) + "; Wine server " + Cpu(reader[1]),
           Ratio(tool[0], reader[0]) + " the reader's; with the server's " +
               Ratio(tool[0] + tool[1], reader[0] + reader[1]),
           "under 1/20 (0.05x) of the reader's");
}

std::string Counts(DWORD pid) {
  return std::to_string(testing::ThreadCount(pid)) + " threads, " + std::to_string(testing::HandleCount(pid)) +
         " handles";
}

// 1,000 path restarts through the HEX box and 100 runs of an avrdude that exits at once (10
// and 2 in the quick form). The
// counts are taken after the start, after the first restart and run (what the system makes
// once, on first use, stays), and at the end.
void CountsRow(Session& session, const std::string& at_start) {
  session.tool.AddAvrdude("exit 0\n");
  HWND edit = testing::ControlOf(session.main(), ControlId::HexEdit);
  const std::wstring other = session.firmware + L"\\other.hex";
  const auto restart = [&](int i) {
    const std::wstring& path = i % 2 == 0 ? other : session.hex;
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  };
  // A run; true when avrdude started and the run ended with "Готово." (its first line). A
  // run that did not is told on the error stream with what the status said.
  const auto run = [&] {
    const int seen = LogLines(session.tool.path());
    testing::ClickStatus(session.main());
    const bool started = WaitForStart(session.tool.path(), seen).has_value();
    if (started && session.WaitForStatus(kDone)) return true;
    std::fprintf(stderr, "a run went wrong (%s): the status says \"%s\"\n",
                 started ? "no final status" : "avrdude did not start", testing::Narrow(session.status()).c_str());
    return false;
  };
  const int path_restarts = session.spans.path_restarts;
  const int runs = session.spans.runs;
  restart(0);
  restart(1);
  int failed = run() ? 0 : 1;
  ::Sleep(kSettleMs);
  const std::string warmed = Counts(session.pid());

  const double restarts_start = NowMs();
  for (int i = 0; i < path_restarts; ++i) restart(i);
  const double restarts_ms = NowMs() - restarts_start;
  const double runs_start = NowMs();
  for (int i = 0; i < runs; ++i) failed += run() ? 0 : 1;
  const double runs_ms = NowMs() - runs_start;
  ::Sleep(kSettleMs);
  const int threads = testing::ThreadCount(session.pid());
  const int handles = testing::HandleCount(session.pid());
  std::string measured = std::to_string(threads) + " threads, " + std::to_string(handles) + " handles";
  if (failed > 0)
    measured = session.NotMeasured(std::to_string(failed) + " of " + std::to_string(runs + 1) +
                                   " runs went wrong (see the error stream); " + measured);
  else if (threads <= 0 || handles <= 0)
    measured = session.NotMeasured("the counts could not be read");
  PrintRow("Threads and handles after " + std::to_string(path_restarts) + " path restarts and " +
               std::to_string(runs) + " runs",
           measured, "after the start " + at_start + "; after the first restart and run " + warmed,
           "a restart " + Number(restarts_ms / path_restarts, 1) + " ms, a run " + Number(runs_ms / runs) + " ms",
           "back where they started");
}

bool NotWatched(const std::wstring& status) {
  return status.find(testing::StatusTexts::kNotWatched) != std::wstring::npos;
}

void CleanBuildRows(Session& session, double idle_cpu_ms) {
  const int rounds = session.spans.rewrites;
  session.tool.AddAvrdude("wait 300\nexit 0\n");
  const std::string folder = testing::ShellQuoted(session.firmware);
  Samples rearmed, seen_at, created_at;
  std::string lost;
  // Each step of a round, or why the round ended there.
  const auto step = [&](bool done, const char* why) {
    if (!done) lost = why;
    return done;
  };
  for (int round = 0; round < rounds; ++round) {
    // After a run the status comes back to "Нет изменений." (or still says "Готово.").
    if (!step(PollUntil([&] {
                return IsStatus(session.status(), testing::StatusTexts::kNoChanges) || IsStatus(session.status(), kDone);
              }),
              "the tool did not come to rest"))
      break;
    if (!step(testing::RunUnixShell("rm -rf " + folder), "the folder could not be deleted")) break;
    if (!step(PollUntil([&] { return NotWatched(session.status()); }), "the deleted folder was not seen")) break;
    const double made = SystemMs();
    ::CreateDirectoryW(session.firmware.c_str(), nullptr);
    if (!step(PollUntil([&] { return !NotWatched(session.status()); }), "the new folder was not watched")) break;
    rearmed.Add(SystemMs() - made);
    ::Sleep(50);
    const int seen = LogLines(session.tool.path());
    const double written = SystemMs();
    testing::WriteFileBytes(session.hex, ":00000001FF\r\n");
    if (!step(session.WaitForStatus(kChanged), "the new HEX file was not seen")) break;
    seen_at.Add(SystemMs() - written);
    const auto start = WaitForStart(session.tool.path(), seen, 5);
    if (!step(start.has_value(), "avrdude did not start")) break;
    if (const auto created = CreatedMs(start->pid)) created_at.Add(*created - written);
    if (!step(session.WaitForStatus(kDone), "no final status")) break;
  }
  const auto taken = [&](const Samples& samples) {
    if (lost.empty() && static_cast<int>(samples.size()) == rounds) return samples.Summary();
    return session.NotMeasured(lost.empty() ? "avrdude's process could not be opened" : lost) + " (" +
           std::to_string(samples.size()) + " of " + std::to_string(rounds) + " taken: " + samples.Summary() + ")";
  };
  PrintRow("Clean build: the folder made anew to the watch back in place (ms; " + std::to_string(rounds) + " rounds)",
           taken(rearmed), "-", "status picture's text polled every 1 ms", "-");
  PrintRow("Clean build: the HEX file written into the new folder to avrdude's process created, auto mode (ms)",
           taken(created_at), "2,100 set by the design",
           (created_at.Median() >= 2100 ? "+" : "") + Number(created_at.Median() - 2100) + " ms; the file seen at " +
               Number(seen_at.Median()),
           "within 30 ms of 2,100");
  // The folder gone and not made again: the watch waits on the folder above it.
  testing::RunUnixShell("rm -rf " + folder);
  const bool missing = PollUntil([&] { return NotWatched(session.status()); });
  const DWORD idle_ms = session.spans.idle_ms;
  const std::vector<double> spent = CpuOver({[&] { return session.program().CpuMs(); },
                                             [&] { return session.server.CpuMs(); }},
                                            idle_ms);
  PrintRow("CPU over " + Seconds(idle_ms) + " while the HEX file's folder is missing (ms)",
           !missing     ? session.NotMeasured("the deleted folder was not seen")
           : spent[0] < 0 ? session.NotMeasured("the tool's processor time could not be read")
                          : "tool " + Cpu(spent[0]) + "; Wine server " + Cpu(spent[1]),
           idle_cpu_ms < 0 ? "-" : "tool idle with its folder there " + Cpu(idle_cpu_ms), "", "as when idle");
  ::CreateDirectoryW(session.firmware.c_str(), nullptr);
  testing::WriteFileBytes(session.hex, ":00000001FF\r\n");
}

// The slow-port tool in its own folder (a copy of slow_port_tool.exe under the tool's name).
// Its scan waits when `slow`, through the environment it inherits from here.
Shown StartSlowPortTool(const ToolFolder& folder, const std::string& settings, bool slow, DWORD wait_ms) {
  const std::wstring wait = std::to_wstring(kSlowPortNumber) + L":" + std::to_wstring(wait_ms);
  ::SetEnvironmentVariableW(L"TAMRIK_SLOW_PORT", slow ? wait.c_str() : nullptr);
  testing::WriteFileBytes(folder.settings_file(), settings);
  Shown shown = StartAndShow(folder.exe(), folder.path(), testing::kMainClass);
  ::SetEnvironmentVariableW(L"TAMRIK_SLOW_PORT", nullptr);
  return shown;
}

// The time a message sent to the window takes to return, every kProbeEveryMs for `ms`.
Samples AnswerTimes(HWND window, DWORD ms) {
  Samples answers;
  const double end = NowMs() + ms;
  while (NowMs() < end) {
    const double sent = NowMs();
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &result);
    answers.Add(NowMs() - sent);
    ::Sleep(kProbeEveryMs);
  }
  return answers;
}

void SlowPortRows(Session& session) {
  const int rounds = session.spans.rounds;
  const DWORD wait_ms = session.spans.slow_port_ms;
  ToolFolder folder;
  ::CopyFileW((testing::FolderOfThisExe() + L"\\slow_port_tool.exe").c_str(), folder.exe().c_str(), FALSE);
  Samples slow, plain;
  for (int round = -1; round < rounds; ++round) {
    for (bool with_wait : {round % 2 == 0, round % 2 != 0}) {
      Shown s = StartSlowPortTool(folder, session.settings, with_wait, wait_ms);
      if (round >= 0 && s.window) (with_wait ? slow : plain).Add(s.ms);
      if (s.window) s.program->Close(s.window);  // a scan still waiting is let go
    }
  }
  const int missed = 2 * rounds - static_cast<int>(slow.size() + plain.size());
  PrintRow("Start to the window shown with the port scan taking " + Seconds(wait_ms) + " (ms; " +
               std::to_string(rounds) + " starts each, interleaved)",
           (slow.empty() ? session.NotMeasured("the slow-port tool's window never showed") : slow.Summary()) +
               (slow.empty() ? "" : session.Missed(missed, 2 * rounds)),
           "the same start without the wait " + plain.Summary(), Ratio(slow.Median(), plain.Median()),
           "the scan does not delay the window");

  const std::string figure = "A message sent to the window while a refresh's scan waits " + Seconds(wait_ms) +
                             " (ms to return; every " + std::to_string(kProbeEveryMs) + " ms)";
  const std::string goal = "the window answers as when idle (the scan once held it " + Seconds(wait_ms) + ")";
  Shown s = StartSlowPortTool(folder, session.settings, true, wait_ms);
  if (s.window == nullptr) {
    PrintRow(figure, session.NotMeasured("the slow-port tool's window did not show"), "-", "-", goal);
    return;
  }
  ::Sleep(wait_ms + kSettleMs);  // the start's own scan has ended
  const Samples idle = AnswerTimes(s.window, kSettleMs);
  const double click = NowMs();
  ::SendMessageW(testing::ControlOf(s.window, ControlId::RefreshButton), BM_CLICK, 0, 0);
  const double click_ms = NowMs() - click;
  const Samples scanning = AnswerTimes(s.window, wait_ms - kSettleMs / 2);
  PrintRow(figure, scanning.Summary(2) + "; the click itself " + Number(click_ms, 2), "idle " + idle.Summary(2),
           Ratio(scanning.Median(), idle.Median()), goal);
  s.program->Close(s.window);
}

}  // namespace
}  // namespace tamrik::bench

int main(int argc, char** argv) {
  using namespace tamrik::bench;
  const DWORD server_pid = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  int first_row = 3;
  const bool quick = argc > 3 && std::strcmp(argv[3], "--quick") == 0;
  if (quick) ++first_row;
  // The rows to measure: all, or those named after the rounds.
  const auto wanted = [&](const char* row) {
    if (argc <= first_row) return true;
    for (int i = first_row; i < argc; ++i)
      if (std::strcmp(argv[i], row) == 0) return true;
    return false;
  };
  const LinuxProcess server(server_pid);
  if (!server.known()) std::fprintf(stderr, "(the Wine server's processor time is unknown: no process id given)\n");

  Session session(server, quick ? Spans::Quick(rounds) : Spans::Full(rounds));
  if (wanted("start")) StartRow(session);
  if (!session.Start()) {
    PrintRow("The tool started for the rows after the start", session.NotMeasured("its window did not show"), "-", "-",
             "-");
    return 1;
  }
  ::Sleep(kSettleMs);
  const std::string at_start = Counts(session.pid());
  const double idle_cpu_ms = wanted("idle") ? IdleRows(session) : -1;
  if (wanted("rewrite")) RewriteRow(session);
  if (wanted("exit")) ExitRow(session);
  if (wanted("silent")) SilentRunRow(session);
  if (wanted("counts")) CountsRow(session, at_start);
  if (wanted("clean")) CleanBuildRows(session, idle_cpu_ms);
  if (wanted("slowport")) SlowPortRows(session);
  session.program().Close(session.main());
  return session.unmeasured.ExitCode();
}
