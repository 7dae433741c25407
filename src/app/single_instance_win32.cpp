#include "app/single_instance_win32.h"

#include <sddl.h>

#include "app/single_instance.h"
#include "ui/main_window_layout.h"
#include "ui/main_window_win32.h"
#include "win32/file_identity_win32.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {

namespace {

// The folder's path as the system resolves it: full, long names, no trailing separator, upper case.
std::wstring NormalisedFolder(const std::wstring& folder) {
  std::wstring path(MAX_PATH, L'\0');
  for (int pass = 0; pass < 2; ++pass) {
    const DWORD n = ::GetFullPathNameW(folder.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (n == 0) {
      path = folder;
      break;
    }
    const bool fits = n < path.size();
    path.resize(n + (fits ? 0 : 1));
    if (fits) break;
  }
  if (const DWORD n = ::GetLongPathNameW(path.c_str(), nullptr, 0); n > 0) {
    std::wstring long_path(n, L'\0');
    const DWORD got = ::GetLongPathNameW(path.c_str(), long_path.data(), n);
    if (got > 0 && got < n) path.assign(long_path.data(), got);
  }
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return UpperPath(std::move(path));
}

// The mark's access: the user's own copies, elevated or not. An elevated copy's objects are
// made at high integrity and, by its default rights, for administrators: a copy at the usual
// (medium) integrity could not open the mark and would run beside it. So the mark grants the
// user all access and carries a medium integrity label.
struct MarkSecurity {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};

  MarkSecurity() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return;
    const UniqueKernelHandle token(raw);
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!::GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return;
    LPWSTR sid = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) return;
    const std::wstring sddl = L"D:(A;;GA;;;" + std::wstring(sid) + L")S:(ML;;NW;;;ME)";
    ::LocalFree(sid);
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
      attributes.lpSecurityDescriptor = descriptor;
  }
  ~MarkSecurity() {
    if (descriptor != nullptr) ::LocalFree(descriptor);
  }
  MarkSecurity(const MarkSecurity&) = delete;
  MarkSecurity& operator=(const MarkSecurity&) = delete;
};

}  // namespace

std::wstring FolderInstanceName(const std::wstring& folder) {
  std::optional<FolderId> id;
  if (const std::optional<FileIdentity> identity = FolderIdentity(folder))
    id = FolderId{identity->volume_serial, identity->file_index};
  // The path is resolved (a few file system calls, in every start) only where the folder's
  // identity does not name it.
  const std::string path = UsesFolderId(id) ? std::string() : Narrow(NormalisedFolder(folder));
  return Widen(InstanceObjectName(id, path));
}

FolderInstance::FolderInstance(const std::wstring& folder) {
  const std::wstring name = FolderInstanceName(folder);
  MarkSecurity security;
  mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, &security.attributes, PAGE_READWRITE, 0, sizeof(LONG64),
                                      name.c_str()));
  if (!mapping_) {
    // A mark this copy may not open (one made before this rule by an elevated copy) is still
    // a copy running for the folder: this one ends, without a window to bring forward.
    first_ = ::GetLastError() != ERROR_ACCESS_DENIED;
    return;  // without the mark the tool runs as before
  }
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

void HandOverToRunningCopy(const FolderInstance& instance, const std::string& hex_path, const Texts& texts,
                           const std::function<void(const std::string&)>& say) {
  const HWND running = instance.BringForward();
  if (hex_path.empty() || (running != nullptr && HandFileOver(running, hex_path))) return;
  const std::string text = NotHandedOverText(hex_path, texts);
  if (say) {
    say(text);
    return;
  }
  ::MessageBoxW(nullptr, Widen(text).c_str(), Widen(kFormText).c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace tamrik::win32
