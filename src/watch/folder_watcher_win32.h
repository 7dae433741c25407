// The system's watch of the HEX file's folder: ReadDirectoryChangesW, overlapped, on an I/O
// completion port, waited for by a worker thread of the watch's own.
//
// Each course (a watch, or a wait for a missing folder) has its own worker, which owns what it
// waits on and posts what it sees to the window thread; it never touches the program's state
// and never waits on the window thread. A stop posts the port a packet with key 0: the worker
// cancels its requests, waits for the cancels to land and ends. The window thread waits for it
// only a bounded time: a worker still inside the system's open of a folder that does not
// answer (a network share) ends by itself later, releasing what it owns. So a restart (every
// keystroke in the HEX box) returns at once.
//
// A watched folder is also followed from the folder above it (names of folders made, removed,
// renamed there): a clean build that deletes the folder and makes it anew ends the watch even
// where the system says nothing on the folder's own handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "watch/folder_watcher.h"
#include "win32/messages_win32.h"
#include "win32/worker_thread_win32.h"

namespace tamrik::win32 {

// What the worker sees of the HEX file (kWatchArmed's payload, and with each batch).
struct HexFileSeen {
  std::optional<std::uint64_t> stamp;  // its last-write time; none when it is missing
  std::string short_name;              // its short (8.3) name; empty when it has none
};

// kFolderBatch's payload.
struct FolderBatch {
  std::vector<std::uint8_t> records;  // empty when the system dropped them
  HexFileSeen hex;                    // after the batch
};

// What the watch's worker posts; wParam is the watch id (the list is in
// win32/messages_win32.h).
template <>
struct MessagePayload<kWatchArmed> : Owned<HexFileSeen> {};
template <>
struct MessagePayload<kFolderBatch> : Owned<FolderBatch> {};
template <>
struct MessagePayload<kWatchLost> : Owned<WatchLoss> {};
template <>
struct MessagePayload<kFolderStirred> : NoPayload {};
template <>
struct MessagePayload<kWaitFailed> : NoPayload {};

class DirectoryChangesWin32 final : public DirectoryChanges {
 public:
  // Reports are posted to this window (kWatchArmed .. kWaitFailed).
  explicit DirectoryChangesWin32(HWND target);
  ~DirectoryChangesWin32() override;
  DirectoryChangesWin32(const DirectoryChangesWin32&) = delete;
  DirectoryChangesWin32& operator=(const DirectoryChangesWin32&) = delete;

  void Restart(std::uint32_t watch_id, const std::string& folder, const std::string& file) override;
  void WaitFor(std::uint32_t watch_id, const std::string& folder) override;
  void Stop() override;

  // While held, a watch or wait asked for is only kept; Release starts the last one asked for
  // (the start holds the watch until the window has been shown, as it holds the port scan).
  void Hold() { held_ = true; }
  void Release();

  // Change records the watch asks for: writes, and names that appear or change (a file
  // written anew or renamed into place).
  static constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME;
  // The records of one batch. The system writes DWORD-aligned records, so it fills at most
  // 4096 of these bytes: the odd byte is the tool's first design's, kept so that a batch
  // holds what it always held.
  static constexpr DWORD kBufferBytes = 4097;
  // How long a stop waits for the worker before it lets it end by itself.
  static constexpr DWORD kStopWaitMs = 200;

  struct Course;

 private:
  void Begin(std::shared_ptr<Course> course);

  HWND target_;
  std::shared_ptr<Course> active_;
  WorkerThread worker_;
  bool held_ = false;
  std::shared_ptr<Course> waiting_;
};

// The watch's messages delivered to the watcher on the window thread.
void RouteFolderWatch(MessageRoutes& routes, FolderWatcher& watcher);
// A batch handed to the watcher as its route does (for a route that also looks at the batch).
void DeliverFolderBatch(FolderWatcher& watcher, WPARAM watch_id, const FolderBatch& batch);

}  // namespace tamrik::win32
