// One tool per folder, with the system's objects: a named shared block that holds the
// window of the copy that runs for the folder. The system releases it when the last copy
// that opened it ends, however it ends.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/texts.h"
#include "win32/handle_win32.h"

namespace tamrik::win32 {

class FolderInstance {
 public:
  // Marks the tool running for the folder (the folder of the settings file).
  explicit FolderInstance(const std::wstring& folder);
  ~FolderInstance();
  FolderInstance(const FolderInstance&) = delete;
  FolderInstance& operator=(const FolderInstance&) = delete;

  // False when another copy already runs for this folder.
  bool first() const { return first_; }
  // The first copy's window, once it exists, for the copies that follow.
  void Announce(HWND window);
  // A later copy: waits (boundedly) for the first copy's window and brings it forward.
  // Returns that window, or null when none was found.
  HWND BringForward() const;

 private:
  UniqueKernelHandle mapping_;
  volatile LONG64* shared_ = nullptr;
  bool first_ = true;
};

// A later copy given a file: brings the running copy forward and hands the file to it; where
// no window was found or it did not take the file, `say` tells it (by default a message box).
void HandOverToRunningCopy(const FolderInstance& instance, const std::string& hex_path, const Texts& texts,
                           const std::function<void(const std::string&)>& say = {});

// The name of the folder's mark (exposed for the tests).
std::wstring FolderInstanceName(const std::wstring& folder);

}  // namespace tamrik::win32
