// Private window messages of the main window, with what each carries. Workers hand their
// results to the window thread only through these; a payload on the heap is owned by the
// message and taken by its handler (PostOwned / TakeOwned).
#pragma once

#include <windows.h>

#include <memory>

namespace tamrik::win32 {

enum PrivateMessage : UINT {
  // A drop-down list's selection made by the user, handled after the current message.
  // wParam: the control id; lParam: unused.
  kSelectionChanged = WM_APP + 1,
  // How far a hidden avrdude run has come. wParam: the run id; lParam: phase * 256 + percent.
  kFlashProgress,
  // A hidden avrdude run has ended (avrdude exited, its error stream drained), or its reader
  // failed. wParam: the run id; lParam: AvrdudeExit*.
  kFlashEnded,
  // A hidden run's avrdude found nothing answering its first attempt. wParam: the run id;
  // lParam: std::string* (its output so far, as UTF-8).
  kFlashNoAnswer,
  // The HEX file read for a run's check. wParam: the read id; lParam:
  // std::optional<std::string>* (its bytes; nothing when it cannot be read).
  kHexRead,
  // The folder watch (watch/folder_watcher_win32.h carries the payload types); wParam: the
  // watch id.
  // The watch is in place. lParam: std::optional<std::uint64_t>* (the HEX file's stamp).
  kWatchArmed,
  // A batch of folder change records. lParam: FolderBatch*.
  kFolderBatch,
  // The folder is not watched (missing, deleted, a failed read). lParam: WatchLoss*.
  kWatchLost,
  // A folder was made, removed or renamed in the folder waited on. lParam: unused.
  kFolderStirred,
  // No folder above the missing one can be watched. lParam: unused.
  kWaitFailed,
  // A port scan has ended. wParam: the scan id; lParam: std::vector<SerialPort>* (the ports
  // found, in number order).
  kPortsScanned,
  // The main window's own, posted at its showing: what the first showing did not need (the
  // foreground and the focus, the workers' starts, the icons, the controls not shown, the
  // tooltip windows) now that the window has been painted. wParam, lParam: unused.
  kAfterShowing,
  // A file handed to the tool on a command line (this copy's, or a later copy's by
  // WM_COPYDATA), taken after the message that brought it. wParam: unused; lParam:
  // std::string* (the path, UTF-8).
  kFileHandedOver,
};

// Posts a message that owns its payload; the payload is freed here when the post fails.
template <typename T>
bool PostOwned(HWND target, UINT msg, WPARAM wp, std::unique_ptr<T> payload) {
  if (!::PostMessageW(target, msg, wp, reinterpret_cast<LPARAM>(payload.get()))) return false;
  payload.release();  // the handler takes it
  return true;
}

template <typename T>
std::unique_ptr<T> TakeOwned(LPARAM lp) {
  return std::unique_ptr<T>(reinterpret_cast<T*>(lp));
}

}  // namespace tamrik::win32
