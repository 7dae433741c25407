// What names a file or folder on its volume whatever path reaches it (a short name, another
// letter case, a mapped drive, a link): the volume's serial number and the file's index.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tamrik::win32 {

struct FileIdentity {
  DWORD volume_serial = 0;
  std::uint64_t file_index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of what the handle has open; none when the system cannot tell it.
std::optional<FileIdentity> IdentityOf(HANDLE file);
// The identity of the folder at this path; none when it cannot be opened or told.
std::optional<FileIdentity> FolderIdentity(const std::wstring& folder);

}  // namespace tamrik::win32
