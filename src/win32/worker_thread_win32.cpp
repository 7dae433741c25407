/*
 * Runs a callable on a system thread, moving it to the heap so that it outlives the constructor
 * and is freed by the thread itself.
 */
#include "win32/worker_thread_win32.h"

#include <memory>

namespace tamrik::win32 {
namespace {

DWORD WINAPI RunWork(void* parameter) {
  const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
  (*work)();
  return 0;
}

}  // namespace

WorkerThread::WorkerThread(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  HANDLE thread = ::CreateThread(nullptr, 0, &RunWork, owned.get(), 0, nullptr);
  // `owned` still holds the callable here and frees it.
  if (thread == nullptr) return;
  owned.release();  // the thread owns it now
  handle_.reset(thread);
}

bool WorkerThread::JoinFor(DWORD ms) {
  if (!handle_) return true;
  // A timeout keeps the handle, so a later Join or JoinFor can wait again.
  if (::WaitForSingleObject(handle_.get(), ms) != WAIT_OBJECT_0) return false;
  handle_.reset();
  return true;
}

void WorkerThread::Join() {
  if (!handle_) return;
  ::WaitForSingleObject(handle_.get(), INFINITE);
  handle_.reset();
}

}  // namespace tamrik::win32
