// Linux programs run from a test under Wine: a build run from Linux deletes and makes folders
// as Linux does (at once, whatever Windows handles are open on them).
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "win32/text_win32.h"

namespace tamrik::testing {

// The Linux path of a Windows path; empty when not under Wine.
inline std::string UnixPath(const std::filesystem::path& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  const auto to_unix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return {};
  char* unix_path = to_unix(path.c_str());
  if (unix_path == nullptr) return {};
  std::string out = unix_path;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return out;
}

// The path quoted for the shell.
inline std::string ShellQuoted(const std::filesystem::path& path) { return "'" + UnixPath(path) + "'"; }

// Runs a shell command line with Linux's /bin/sh to its end; true when it succeeded.
inline bool RunUnixShell(const std::string& script) {
  const std::wstring command = L"start /wait /unix /bin/sh -c \"" + win32::Widen(script) + L"\"";
  return _wsystem(command.c_str()) == 0;
}

}  // namespace tamrik::testing
