// The system's watch of the HEX file's folder: ReadDirectoryChangesW, overlapped, on an I/O
// completion port, waited for by a worker thread of the watch's own.
//
// The worker never touches the program's state: it posts a copy of each batch to the window
// thread (kFolderBatch) and reissues its request at once, so the buffer is only ever used by
// one thread. A stop posts the port a packet with key 0; the worker cancels its request,
// waits for the cancel to land and ends; the window thread joins it and closes the handles.
// The worker never waits on the window thread, so the join cannot deadlock, and a restart
// (every keystroke in the HEX box) costs one short join and returns at once: the new worker
// opens the folder by itself.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "flash/auto_flash.h"

namespace tamrik::win32 {

class FolderWatchWin32 final : public FolderWatch {
 public:
  // Batches and failures are posted to this window.
  explicit FolderWatchWin32(HWND target);
  ~FolderWatchWin32() override;
  FolderWatchWin32(const FolderWatchWin32&) = delete;
  FolderWatchWin32& operator=(const FolderWatchWin32&) = delete;

  void Restart(std::uint32_t watch_id, const std::string& folder) override;
  void Stop() override;

  // Change records the watch asks for: writes, and names that appear or change (a file
  // written anew or renamed into place).
  static constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME;
  static constexpr DWORD kBufferBytes = 4097;

 private:
  struct Watch;
  HWND target_;
  std::unique_ptr<Watch> active_;
};

class FileStampsWin32 final : public FileStamps {
 public:
  std::optional<std::uint64_t> LastWriteTime(const std::string& path) const override;
};

}  // namespace tamrik::win32
