// A worker thread of the system's own (CreateThread), joined when released: waited for, then
// its handle closed. It stands where std::thread would: the tool needs nothing more of a
// thread, and std::thread, built on the C++ runtime's POSIX thread layer here, adds about
// 12 KB to the executable and leaves handles of that layer behind.
#pragma once

#include <windows.h>

#include <functional>

#include "win32/handle_win32.h"

namespace tamrik::win32 {

class WorkerThread {
 public:
  WorkerThread() = default;
  // Runs `work` on a new thread. When the thread cannot be made, nothing runs and
  // joinable() is false.
  explicit WorkerThread(std::function<void()> work);
  ~WorkerThread() { Join(); }
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
      Join();
      handle_ = std::move(other.handle_);
    }
    return *this;
  }

  bool joinable() const { return static_cast<bool>(handle_); }
  // Waits until the work has returned (at once when there is none).
  void Join();
  // Waits at most this long; true (and the thread released) when the work has returned.
  bool JoinFor(DWORD ms);
  // Lets the work run to its end by itself; the thread's handle is closed now. The work
  // must own whatever it uses.
  void Detach() { handle_.reset(); }
  // Waits at most this long, then lets a work that has not returned run to its end by itself
  // (a worker stuck in the system: a folder that does not answer, a process that does not die).
  void JoinOrLetGo(DWORD ms) {
    if (!JoinFor(ms)) Detach();
  }

 private:
  UniqueKernelHandle handle_;
};

}  // namespace tamrik::win32
