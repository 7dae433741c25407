#include "app/single_instance_win32.h"

#include "app/single_instance.h"
#include "win32/file_identity_win32.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {

std::wstring FolderInstanceName(const std::wstring& folder) {
  if (const std::optional<FileIdentity> id = FolderIdentity(folder))
    return Widen(InstanceObjectName(id->volume_serial, id->file_index));
  std::wstring upper = folder;
  while (!upper.empty() && (upper.back() == L'\\' || upper.back() == L'/')) upper.pop_back();
  return Widen(InstanceObjectName(Narrow(UpperPath(upper))));
}

FolderInstance::FolderInstance(const std::wstring& folder) {
  const std::wstring name = FolderInstanceName(folder);
  mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG64), name.c_str()));
  if (!mapping_) return;  // without the mark the tool runs as before
  first_ = ::GetLastError() != ERROR_ALREADY_EXISTS;
  shared_ = static_cast<volatile LONG64*>(::MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LONG64)));
}

FolderInstance::~FolderInstance() {
  if (shared_ != nullptr) ::UnmapViewOfFile(const_cast<LONG64*>(shared_));
}

void FolderInstance::Announce(HWND window) {
  if (shared_ != nullptr) ::InterlockedExchange64(shared_, static_cast<LONG64>(reinterpret_cast<INT_PTR>(window)));
}

HWND FolderInstance::BringForward() const {
  if (shared_ == nullptr) return nullptr;
  // Before any window of this copy exists: a bounded wait hurts no one.
  for (DWORD waited = 0;; waited += SingleInstance::kPollMs) {
    const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(::InterlockedCompareExchange64(shared_, 0, 0)));
    if (window != nullptr && ::IsWindow(window)) {
      // The copy the user just started may hand the foreground on.
      ::SetForegroundWindow(window);
      return window;
    }
    if (waited >= SingleInstance::kWaitForWindowMs) return nullptr;
    ::Sleep(SingleInstance::kPollMs);
  }
}

}  // namespace tamrik::win32
