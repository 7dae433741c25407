#include "flash/avrdude_launcher_win32.h"

#include <array>
#include <atomic>

#include "flash/run_output.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

constexpr DWORD kReadChunk = 1024;
// A console run wakes this often to look at its paint messages only: the system then knows
// the window thread as alive ("not responding" is judged by message retrieval), and the
// input given meanwhile stays queued for after the run.
constexpr DWORD kConsoleWakeMs = 1000;
// How long the stop of a hidden run waits for its avrdude to end: long enough for a serial
// driver to let go of the board's port in the ordinary case, well short of the 5 s after
// which Windows calls the window "not responding".
constexpr DWORD kStopWaitMs = 2000;

std::wstring CommandLine(const std::string& parameters) { return std::wstring(kAvrdudeProgram) + L" " + Widen(parameters); }

// A job whose processes die when its last handle closes.
UniqueKernelHandle MakeKillOnCloseJob() {
  UniqueKernelHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

// The process is started suspended, put into its job, then let go, so not even its first
// instruction runs outside the job.
UniqueKernelHandle Release(PROCESS_INFORMATION& info, UniqueKernelHandle& job) {
  job = MakeKillOnCloseJob();
  if (job) ::AssignProcessToJobObject(job.get(), info.hProcess);
  ::ResumeThread(info.hThread);
  ::CloseHandle(info.hThread);
  return UniqueKernelHandle(info.hProcess);
}

void ReadUntilExit(HWND target, std::uint32_t run_id, HANDLE error_read, HANDLE process,
                   std::atomic<bool>& answered) {
  AvrdudeOutputReader reader;
  RunOutput output;
  FlashProgress posted;
  bool unanswered = false;
  std::array<char, kReadChunk> buffer;
  DWORD got = 0;
  while (::ReadFile(error_read, buffer.data(), kReadChunk, &got, nullptr) && got > 0) {
    reader.Feed(std::string_view(buffer.data(), got));
    output.Append(std::string_view(buffer.data(), got));
    if (reader.answered()) answered.store(true);
    if (reader.unanswered() && !unanswered) {
      unanswered = true;
      Post<kFlashNoAnswer>(target, run_id, std::make_unique<std::string>(FromCodePage(output.Text())));
    }
    if (reader.progress() == posted) continue;
    posted = reader.progress();
    Post<kFlashProgress>(target, run_id, posted);
  }
  // The stream has no writer left: avrdude has ended or is ending.
  ::WaitForSingleObject(process, INFINITE);
  auto exit = std::make_unique<AvrdudeExit>();
  DWORD code = 0;
  exit->exit_code = ::GetExitCodeProcess(process, &code) ? code : 1;
  // avrdude writes in the system's ANSI code page: the system's error texts and the paths it
  // was given (cp1251 on a Russian Windows).
  exit->reason = FromCodePage(reader.reason());
  exit->output = FromCodePage(output.Text());
  exit->answered = reader.answered();
  Post<kFlashEnded>(target, run_id, std::move(exit));
}

// Paint messages only; everything else waits in the queue until avrdude has exited.
void WaitKeepingPaint(HANDLE process) {
  for (;;) {
    const DWORD woken = ::MsgWaitForMultipleObjects(1, &process, FALSE, kConsoleWakeMs, QS_PAINT);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) return;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) ::DispatchMessageW(&msg);
  }
}

}  // namespace

LPARAM PackProgress(const FlashProgress& p) { return static_cast<LPARAM>(static_cast<int>(p.phase) * 256 + p.percent); }

FlashProgress UnpackProgress(LPARAM lp) { return {static_cast<FlashPhase>(lp / 256), static_cast<int>(lp % 256)}; }

std::string StartErrorText(DWORD error, const Texts& texts) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string(texts[TextId::kAvrdudeNotFound]);
  // The system's own text, in the system's language.
  std::string message = SystemErrorText(error);
  if (message.empty()) message = texts.Format(TextId::kErrorNumber, {std::to_string(error)});
  return texts.Format(TextId::kAvrdudeNotStarted, {message});
}

// What a hidden run's reader reads and waits on, owned by the reader: a reader let go at a
// stop keeps them open until it ends by itself.
struct ReaderEnds {
  UniqueKernelHandle error_read;
  UniqueKernelHandle process;
  std::atomic<bool> answered{false};  // the reader has seen the board answer, at any attempt
};

struct AvrdudeLauncherWin32::HiddenRun {
  std::uint32_t id = 0;
  UniqueKernelHandle job;
  std::shared_ptr<ReaderEnds> ends;
  WorkerThread reader;
  bool exited = false;  // the reader has reported avrdude's exit

  ~HiddenRun() {
    // Ending avrdude (and anything it started) leaves its error stream without a writer, so
    // the reader's ReadFile returns and the join is short; the reader never waits on the
    // window thread (it only posts). An avrdude that does not die (a process stuck in a
    // serial driver cannot be ended until the driver lets go) is not waited for beyond the
    // bound: its reader is let go and ends by itself when the process does.
    if (!exited && ends) ::TerminateProcess(ends->process.get(), 0);
    job.reset();
    reader.JoinOrLetGo(kStopWaitMs);
  }
};

AvrdudeLauncherWin32::AvrdudeLauncherWin32(HWND target, Texts texts) : target_(target), texts_(texts) {}

AvrdudeLauncherWin32::~AvrdudeLauncherWin32() { StopHidden(); }

std::optional<std::string> AvrdudeLauncherWin32::StartHidden(std::uint32_t run_id, const std::string& parameters) {
  StopHidden();
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE raw[2] = {};
  if (!::CreatePipe(&raw[0], &raw[1], &inheritable, 0)) return StartErrorText(::GetLastError(), texts_);
  UniqueKernelHandle error_read(raw[0]), error_write(raw[1]);
  // avrdude's standard output is not looked at: it goes nowhere. Its input is empty, at its end
  // at once: 6.3's safemode reads it, and a pipe never written would hold that avrdude for ever.
  const UniqueFile output(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                       OPEN_EXISTING, 0, nullptr));
  const UniqueFile input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                      OPEN_EXISTING, 0, nullptr));
  // The tool's own end stays with the tool.
  ::SetHandleInformation(error_read.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  // A stream that could not be opened is handed on as none (null), not as a failed open's value.
  startup.hStdInput = input ? input.get() : nullptr;
  startup.hStdOutput = output ? output.get() : nullptr;
  startup.hStdError = error_write.get();
  std::wstring command = CommandLine(parameters);
  PROCESS_INFORMATION info{};
  // No console at all: a new console, even hidden, shows up as a window where the default
  // terminal is a tabbed terminal program (Windows 11), which does not honour SW_HIDE.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                        NORMAL_PRIORITY_CLASS | CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &info)) {
    return StartErrorText(::GetLastError(), texts_);
  }
  auto run = std::make_unique<HiddenRun>();
  run->id = run_id;
  run->ends = std::make_shared<ReaderEnds>();
  run->ends->process = Release(info, run->job);
  run->ends->error_read = std::move(error_read);
  // avrdude's ends close here (on return), so its exit leaves the stream without a writer.
  run->reader = WorkerThread([target = target_, run_id, ends = run->ends] {
    ReadUntilExit(target, run_id, ends->error_read.get(), ends->process.get(), ends->answered);
  });
  if (!run->reader.joinable()) return StartErrorText(::GetLastError(), texts_);  // the run's release ends avrdude
  held_ = std::move(run);
  return std::nullopt;
}

void AvrdudeLauncherWin32::StopHidden() { held_.reset(); }

void AvrdudeLauncherWin32::EndHidden() {
  // The reader then finds the stream without a writer and reports the end as for any exit.
  if (held_ && !held_->exited && held_->ends) ::TerminateProcess(held_->ends->process.get(), 1);
}

bool AvrdudeLauncherWin32::HiddenAnswered() const { return held_ && held_->ends && held_->ends->answered.load(); }

void AvrdudeLauncherWin32::OnHiddenEnded(std::uint32_t run_id) {
  if (held_ && held_->id == run_id) {
    held_->exited = true;  // nothing to terminate
    held_.reset();
  }
}

AvrdudeExit AvrdudeLauncherWin32::RunConsole(const std::string& parameters) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  std::wstring command = CommandLine(parameters);
  PROCESS_INFORMATION info{};
  AvrdudeExit exit;
  // A console of its own, asked for: a console program started by a program that has a
  // console (the tool started from a terminal) would share it and show no window at all.
  // avrdude keeps the tool's error mode, so a HEX path on an empty drive raises no system box.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &info)) {
    exit.start_error = StartErrorText(::GetLastError(), texts_);
    return exit;
  }
  UniqueKernelHandle job;
  UniqueKernelHandle process = Release(info, job);
  WaitKeepingPaint(process.get());
  DWORD code = 0;
  exit.exit_code = ::GetExitCodeProcess(process.get(), &code) ? code : 1;
  return exit;
}

bool AnsiPathsWin32::Representable(std::string_view text) const {
  if (::GetACP() == CP_UTF8) return true;  // a system whose ANSI code page is UTF-8 holds every character
  const std::wstring wide = Widen(text);
  if (wide.empty()) return true;
  BOOL used_default = FALSE;
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                        &used_default);
  return used_default == FALSE;
}

std::optional<std::string> AnsiPathsWin32::AvrdudeProgram() const {
  // Where a bare "avrdude.exe" is found: the tool's own folder first, as CreateProcess looks.
  std::array<wchar_t, MAX_PATH> found{};
  const DWORD length = ::SearchPathW(nullptr, kAvrdudeProgram, nullptr, MAX_PATH, found.data(), nullptr);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return Narrow(std::wstring(found.data(), length));
}

std::optional<std::string> AnsiPathsWin32::AvrdudeConfig() const {
  const std::optional<std::string> program = AvrdudeProgram();
  if (!program) return std::nullopt;
  const std::wstring config = Widen(program->substr(0, program->find_last_of('\\') + 1)) + L"avrdude.conf";
  if (::GetFileAttributesW(config.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return Narrow(config);
}

std::optional<std::string> AnsiPathsWin32::ShortPath(std::string_view path) const {
  const std::wstring wide = Widen(path);
  const DWORD needed = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring out(needed, L'\0');
  const DWORD length = ::GetShortPathNameW(wide.c_str(), out.data(), needed);
  if (length == 0 || length >= needed) return std::nullopt;
  out.resize(length);
  return Narrow(out);
}

}  // namespace tamrik::win32
