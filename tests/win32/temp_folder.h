// Files and folders of the tests in the system's temporary folder.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tamrik::testing {

// The system's temporary folder, ending in its separator.
inline std::wstring TempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  return std::wstring(folder, length);
}

// A folder of this test process, "tamrik_<kind>_<process id>_<name>", new and empty.
inline std::filesystem::path NewTempFolder(std::wstring_view kind, std::wstring_view name) {
  const std::filesystem::path p = TempFolder() + L"tamrik_" + std::wstring(kind) + L"_" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"_" + std::wstring(name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace tamrik::testing
