#include "watch/folder_watcher_win32.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "win32/file_identity_win32.h"
#include "win32/handle_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

constexpr ULONG_PTR kStopKey = 0;
constexpr ULONG_PTR kFolderKey = 1;  // the watched folder, or the folder waited on
constexpr ULONG_PTR kAboveKey = 2;   // the folder above the watched one
// What the folder above is asked for: folders made, removed or renamed in it.
constexpr DWORD kAboveFilter = FILE_NOTIFY_CHANGE_DIR_NAME;
constexpr DWORD kAboveBufferBytes = 1024;
// How long a stopping worker waits for its cancelled requests to land.
constexpr DWORD kCancelWaitMs = 5000;

UniqueFile OpenFolder(const std::wstring& path, DWORD access) {
  return UniqueFile(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> LastWriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

HexFileSeen SeeHexFile(const std::wstring& path) {
  HexFileSeen seen{LastWriteTime(path), {}};
  if (!seen.stamp) return seen;
  std::wstring short_path(MAX_PATH, L'\0');
  const DWORD n = ::GetShortPathNameW(path.c_str(), short_path.data(), MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return seen;
  short_path.resize(n);
  seen.short_name = Narrow(short_path.substr(short_path.find_last_of(L'\\') + 1));
  return seen;
}

// Errors that say the folder, or one above it, is not there (or is a file).
bool MeansMissing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:  // a drive with no medium
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST:
      return true;
    default:
      return false;
  }
}

WatchLoss LossOf(DWORD error) {
  return {MeansMissing(error) ? WatchLossKind::kMissing : WatchLossKind::kOther, SystemErrorText(error)};
}

// A deleted folder whose handle is still open stays "delete pending" on Windows: its name
// stays taken, so a build cannot make it anew until the handle is closed.
bool DeletePending(HANDLE folder) {
  FILE_STANDARD_INFO info{};
  return ::GetFileInformationByHandleEx(folder, FileStandardInfo, &info, sizeof info) && info.DeletePending;
}

// Whether the path still names the folder the handle has open (not one deleted and made anew).
bool StillThere(HANDLE folder, const std::wstring& path) {
  const std::optional<FileIdentity> held = IdentityOf(folder);
  return held && IsFolder(path) && FolderIdentity(path) == held;
}

// The length of the part of a path that no folder lies above: "C:\", "\\server\share\", "\".
std::size_t RootLength(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.rfind(L"\\\\", 0) == 0) {
    const std::size_t server_end = path.find(L'\\', 2);
    if (server_end == std::wstring::npos) return path.size();
    const std::size_t share_end = path.find(L'\\', server_end + 1);
    return share_end == std::wstring::npos ? path.size() : share_end + 1;
  }
  if (!path.empty() && path[0] == L'\\') return 1;
  return 0;
}

// The folder above a folder path (both end in "\"), or empty at the root.
std::wstring Above(const std::wstring& folder) {
  const std::size_t root = RootLength(folder);
  if (folder.size() <= root) return {};
  const std::size_t cut = folder.rfind(L'\\', folder.size() - 2);
  if (cut == std::wstring::npos || cut + 1 < root) return {};
  return folder.substr(0, cut + 1);
}

// The nearest folder above this one that exists, or empty when there is none.
std::wstring NearestExistingAbove(const std::wstring& folder) {
  for (std::wstring p = Above(folder); !p.empty(); p = Above(p))
    if (IsFolder(p)) return p;
  return {};
}

}  // namespace

// One course of the watch; the worker owns it with the watch, so it lives as long as the
// worker needs it even when the watch has let the worker go.
struct DirectoryChangesWin32::Course {
  HWND target = nullptr;
  std::uint32_t id = 0;
  std::wstring folder;  // ends in "\"
  std::wstring file;    // the HEX file's full path; empty for a wait
  bool waiting = false;
  UniqueKernelHandle port;
  UniqueFile directory;  // the watched folder, or the folder waited on
  UniqueFile above;      // the folder above the watched one, when it could be watched
  OVERLAPPED directory_request{};
  OVERLAPPED above_request{};
  bool directory_pending = false;
  bool above_pending = false;
  alignas(DWORD) std::uint8_t buffer[kBufferBytes]{};
  alignas(DWORD) std::uint8_t above_buffer[kAboveBufferBytes]{};

  bool RequestFolder(DWORD filter) {
    std::memset(buffer, 0, sizeof buffer);
    directory_request = OVERLAPPED{};
    directory_pending = ::ReadDirectoryChangesW(directory.get(), buffer, kBufferBytes, FALSE, filter, nullptr,
                                                &directory_request, nullptr) != FALSE;
    return directory_pending;
  }

  bool RequestAbove() {
    above_request = OVERLAPPED{};
    above_pending = ::ReadDirectoryChangesW(above.get(), above_buffer, kAboveBufferBytes, FALSE, kAboveFilter,
                                            nullptr, &above_request, nullptr) != FALSE;
    return above_pending;
  }

  void Lost(const WatchLoss& loss) { Post<kWatchLost>(target, id, std::make_unique<WatchLoss>(loss)); }

  // The folder is gone when its handle says it is being deleted or its path now names
  // another folder or nothing.
  bool FolderGone() { return DeletePending(directory.get()) || !StillThere(directory.get(), folder); }

  void Run() {
    if (waiting) {
      RunWait();
    } else {
      RunWatch();
    }
    Drain();
  }

  void RunWatch() {
    directory = OpenFolder(folder, FILE_LIST_DIRECTORY);
    if (!directory) return Lost(LossOf(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(directory.get(), &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Lost(LossOf(ERROR_DIRECTORY));  // a file stands where the folder should be
    }
    if (!::CreateIoCompletionPort(directory.get(), port.get(), kFolderKey, 0) || !RequestFolder(kFilter)) {
      return Lost(LossOf(::GetLastError()));
    }
    // The folder above, to see this one deleted and made anew; without it the folder's own
    // handle still tells on Windows.
    if (const std::wstring above_path = Above(folder); !above_path.empty()) {
      above = OpenFolder(above_path, FILE_LIST_DIRECTORY);
      if (above && !(::CreateIoCompletionPort(above.get(), port.get(), kAboveKey, 0) && RequestAbove())) above.reset();
    }
    Post<kWatchArmed>(target, id, std::make_unique<HexFileSeen>(SeeHexFile(file)));

    for (;;) {
      DWORD bytes = 0;
      ULONG_PTR key = kStopKey;
      OVERLAPPED* done = nullptr;
      const BOOL ok = ::GetQueuedCompletionStatus(port.get(), &bytes, &key, &done, INFINITE);
      if (done == nullptr) {
        if (key == kStopKey) return;
        continue;
      }
      if (done == &above_request) {
        above_pending = false;
        if (FolderGone()) return Lost(LossOf(ERROR_PATH_NOT_FOUND));
        if (!ok || !RequestAbove()) above.reset();  // the folder above went wrong: its own handle still tells
        continue;
      }
      directory_pending = false;
      // The folder deleted: its handle is closed at once (Drain), so its name is free again.
      // Only the handle is asked here, batches can come by hundreds a second; a folder made
      // anew in its place shows in the folder above.
      if (DeletePending(directory.get()) || (!ok && FolderGone())) return Lost(LossOf(ERROR_PATH_NOT_FOUND));
      if (!ok) return Lost({WatchLossKind::kReadFailed, SystemErrorText(::GetLastError())});
      auto batch = std::make_unique<FolderBatch>();
      // 0 bytes: the system dropped this batch's records; the stamp tells the window thread.
      batch->records.assign(buffer, buffer + std::min<DWORD>(bytes, kBufferBytes));
      batch->hex = SeeHexFile(file);
      Post<kFolderBatch>(target, id, std::move(batch));
      if (!RequestFolder(kFilter)) return Lost({WatchLossKind::kReadFailed, SystemErrorText(::GetLastError())});
    }
  }

  void RunWait() {
    const std::wstring waited_on = NearestExistingAbove(folder);
    if (!waited_on.empty()) directory = OpenFolder(waited_on, FILE_LIST_DIRECTORY);
    if (!directory || !::CreateIoCompletionPort(directory.get(), port.get(), kFolderKey, 0) ||
        !RequestFolder(kAboveFilter)) {
      Post<kWaitFailed>(target, id);
      return;
    }
    // Made meanwhile (the folder, or a deeper one on its way): nothing more would be told here.
    if (IsFolder(folder) || NearestExistingAbove(folder) != waited_on) {
      Post<kFolderStirred>(target, id);
      return;
    }
    for (;;) {
      DWORD bytes = 0;
      ULONG_PTR key = kStopKey;
      OVERLAPPED* done = nullptr;
      ::GetQueuedCompletionStatus(port.get(), &bytes, &key, &done, INFINITE);
      if (done == nullptr) {
        if (key == kStopKey) return;
        continue;
      }
      directory_pending = false;
      Post<kFolderStirred>(target, id);  // also when the folder waited on went away: look again
      return;
    }
  }

  // Cancels what is still asked of the system and waits for it to land, so the buffers are
  // not in use when the course is freed; then the handles close.
  void Drain() {
    int pending = 0;
    if (directory_pending && ::CancelIoEx(directory.get(), &directory_request)) ++pending;
    if (above_pending && ::CancelIoEx(above.get(), &above_request)) ++pending;
    while (pending > 0) {
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* done = nullptr;
      ::GetQueuedCompletionStatus(port.get(), &bytes, &key, &done, kCancelWaitMs);
      if (done == nullptr && ::GetLastError() == WAIT_TIMEOUT) break;
      if (done != nullptr) --pending;
    }
    directory.reset();
    above.reset();
  }
};

DirectoryChangesWin32::DirectoryChangesWin32(HWND target) : target_(target) {}

DirectoryChangesWin32::~DirectoryChangesWin32() { Stop(); }

void DirectoryChangesWin32::Begin(std::shared_ptr<Course> course) {
  Stop();
  if (held_) {
    waiting_ = std::move(course);
    return;
  }
  course->target = target_;
  course->port.reset(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (!course->port) return;
  worker_ = WorkerThread([course] { course->Run(); });
  active_ = std::move(course);
}

void DirectoryChangesWin32::Restart(std::uint32_t watch_id, const std::string& folder, const std::string& file) {
  auto course = std::make_shared<Course>();
  course->id = watch_id;
  course->folder = Widen(folder);
  course->file = file.empty() ? std::wstring() : course->folder + Widen(file);
  Begin(std::move(course));
}

void DirectoryChangesWin32::WaitFor(std::uint32_t watch_id, const std::string& folder) {
  auto course = std::make_shared<Course>();
  course->id = watch_id;
  course->folder = Widen(folder);
  course->waiting = true;
  Begin(std::move(course));
}

void DirectoryChangesWin32::Release() {
  held_ = false;
  if (waiting_) Begin(std::exchange(waiting_, nullptr));
}

void DirectoryChangesWin32::Stop() {
  waiting_.reset();
  if (!active_) return;
  ::PostQueuedCompletionStatus(active_->port.get(), 0, kStopKey, nullptr);
  // A worker still in the system's open of a folder that does not answer sees the stop when
  // the open returns, and frees the course itself.
  worker_.JoinOrLetGo(kStopWaitMs);
  active_.reset();
}

void DeliverFolderBatch(FolderWatcher& watcher, WPARAM watch_id, const FolderBatch& batch) {
  watcher.OnBatch(static_cast<std::uint32_t>(watch_id), batch.records, batch.hex.stamp, batch.hex.short_name);
}

void RouteFolderWatch(MessageRoutes& routes, FolderWatcher& watcher) {
  routes.Route<kWatchArmed>([&watcher](WPARAM wp, const HexFileSeen& hex) {
    watcher.OnArmed(static_cast<std::uint32_t>(wp), hex.stamp, hex.short_name);
  });
  routes.Route<kFolderBatch>([&watcher](WPARAM wp, const FolderBatch& batch) { DeliverFolderBatch(watcher, wp, batch); });
  routes.Route<kWatchLost>(
      [&watcher](WPARAM wp, const WatchLoss& loss) { watcher.OnLost(static_cast<std::uint32_t>(wp), loss); });
  routes.Route<kFolderStirred>([&watcher](WPARAM wp) { watcher.OnFolderStirred(static_cast<std::uint32_t>(wp)); });
  routes.Route<kWaitFailed>([&watcher](WPARAM wp) { watcher.OnWaitFailed(static_cast<std::uint32_t>(wp)); });
}

}  // namespace tamrik::win32
