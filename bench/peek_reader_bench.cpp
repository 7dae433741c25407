// The anchor of a hidden run's processor time: the reader a run once had. It starts the
// avrdude.exe of the given folder as a hidden run starts it (pipes for its streams, a console
// of its own, no window; in a job that ends it with this program), then peeks the error pipe
// and the output pipe, reads what waits, and pauses 1 ms when neither had bytes, until it is
// ended. tool_bench measures it from outside.
// Usage: peek_reader_bench.exe FOLDER
#include <windows.h>
#include <shellapi.h>

#include <initializer_list>
#include <string>

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  const std::wstring folder = argv[1];
  ::LocalFree(argv);

  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE input_read = nullptr, input_write = nullptr, output_read = nullptr, output_write = nullptr;
  HANDLE error_read = nullptr, error_write = nullptr;
  ::CreatePipe(&input_read, &input_write, &inheritable, 0);
  ::CreatePipe(&output_read, &output_write, &inheritable, 0);
  ::CreatePipe(&error_read, &error_write, &inheritable, 0);
  for (HANDLE own : {input_write, output_read, error_read}) ::SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = input_read;
  si.hStdOutput = output_write;
  si.hStdError = error_write;
  std::wstring command = L"\"" + folder + L"\\avrdude.exe\" -F -v -pm328p -cstk500v1 -P\\\\.\\COM3 -b115200 -D";
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                        NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, folder.c_str(), &si,
                        &info))
    return 1;
  ::AssignProcessToJobObject(job, info.hProcess);
  ::ResumeThread(info.hThread);
  for (HANDLE theirs : {input_read, output_write, error_write}) ::CloseHandle(theirs);

  char buffer[1024];
  for (;;) {
    bool had = false;
    for (HANDLE pipe : {error_read, output_read}) {
      DWORD waiting = 0;
      if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return 0;  // avrdude has ended
      if (waiting == 0) continue;
      DWORD got = 0;
      ::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr);
      had = true;
    }
    if (!had) ::Sleep(1);
  }
}
