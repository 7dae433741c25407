#include "flash/folder_watch_win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win32/handle_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"
#include "win32/worker_thread_win32.h"

namespace tamrik::win32 {
namespace {

constexpr ULONG_PTR kStopKey = 0;
constexpr ULONG_PTR kBatchKey = 1;
// How long a stopping worker waits for its cancelled request to land.
constexpr DWORD kCancelWaitMs = 5000;

std::string SystemText(DWORD error) { return std::to_string(error) + ": " + SystemErrorText(error); }

}  // namespace

struct FolderWatchWin32::Watch {
  std::uint32_t id = 0;
  std::wstring folder;
  UniqueKernelHandle port;
  UniqueKernelHandle directory;  // opened by the worker; closed by the window thread after the join
  OVERLAPPED overlapped{};
  alignas(DWORD) std::uint8_t buffer[kBufferBytes]{};
  WorkerThread worker;

  bool Request() {
    std::memset(buffer, 0, sizeof buffer);
    overlapped = OVERLAPPED{};
    return ::ReadDirectoryChangesW(directory.get(), buffer, kBufferBytes, FALSE, kFilter, nullptr, &overlapped,
                                   nullptr) != FALSE;
  }

  void Run(HWND target) {
    HANDLE opened = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened != INVALID_HANDLE_VALUE) directory.reset(opened);
    const bool started = directory && ::CreateIoCompletionPort(directory.get(), port.get(), kBatchKey, 0) != nullptr &&
                         Request();
    if (!started) {
      PostOwned(target, kWatchFailed, id, std::make_unique<std::string>(SystemText(::GetLastError())));
      return;  // silent until the next path; the stop still finds this worker and joins it
    }
    bool pending = true;
    for (;;) {
      DWORD bytes = 0;
      ULONG_PTR key = kStopKey;
      OVERLAPPED* done = nullptr;
      const BOOL ok = ::GetQueuedCompletionStatus(port.get(), &bytes, &key, &done, INFINITE);
      if (done == nullptr && key == kStopKey) break;
      if (done == nullptr) continue;
      pending = false;
      if (!ok) continue;  // the request failed (the folder went away): no more batches until the next path
      // 0 bytes: the system dropped this batch's records; the window thread looks at the file.
      auto batch = std::make_unique<std::vector<std::uint8_t>>(buffer, buffer + std::min<DWORD>(bytes, kBufferBytes));
      PostOwned(target, kFolderBatch, id, std::move(batch));
      pending = Request();  // its result is not looked at: a failed request only means silence
    }
    if (pending && ::CancelIoEx(directory.get(), &overlapped)) {
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* done = nullptr;
      ::GetQueuedCompletionStatus(port.get(), &bytes, &key, &done, kCancelWaitMs);
    }
  }
};

FolderWatchWin32::FolderWatchWin32(HWND target) : target_(target) {}

FolderWatchWin32::~FolderWatchWin32() { Stop(); }

void FolderWatchWin32::Restart(std::uint32_t watch_id, const std::string& folder) {
  Stop();
  auto watch = std::make_unique<Watch>();
  watch->id = watch_id;
  watch->folder = Widen(folder);
  watch->port.reset(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (!watch->port) return;
  Watch* raw = watch.get();
  watch->worker = WorkerThread([raw, target = target_] { raw->Run(target); });
  active_ = std::move(watch);
}

void FolderWatchWin32::Stop() {
  if (!active_) return;
  ::PostQueuedCompletionStatus(active_->port.get(), 0, kStopKey, nullptr);
  active_->worker.Join();
  active_.reset();  // the folder's handle, then the port
}

std::optional<std::uint64_t> FileStampsWin32::LastWriteTime(const std::string& path) const {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

}  // namespace tamrik::win32
