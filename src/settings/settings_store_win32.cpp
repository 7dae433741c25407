#include "settings/settings_store_win32.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "win32/handle_win32.h"
#include "win32/path_case_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

// A missing or empty file becomes an empty UTF-16LE file, so that the profile functions
// write it in UTF-16. Failures are left to the write that follows, which fails silently too.
void EnsureUnicodeFile(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
      (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0 || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
    return;
  const UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart != 0) return;  // someone was quicker
  static constexpr BYTE kBom[] = {0xFF, 0xFE};
  DWORD written = 0;
  ::WriteFile(file.get(), kBom, sizeof kBom, &written, nullptr);
}

// A name or value as the system takes it from its line: without the blanks around it.
std::wstring_view Trimmed(std::wstring_view text) {
  const std::size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring_view::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

}  // namespace

std::wstring ExecutableFolder() {
  // Grown until the whole path fits: a path may be longer than MAX_PATH.
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      std::wstring path(buf.data(), n);
      path.erase(path.find_last_of(L'\\') + 1);  // npos + 1 == 0: no folder at all
      return path;
    }
    buf.resize(buf.size() * 2);
  }
}

std::wstring SettingsFileBesideExecutable() { return ExecutableFolder() + std::wstring(kSettingsFileName); }

const ProfileStore::Section& ProfileStore::SnapshotSection(const std::wstring& section) const {
  const std::wstring name = UpperPath(section);
  if (const auto it = snapshot_->find(name); it != snapshot_->end()) return it->second;
  // "name=value" strings, each ended by a null, the list by another; grown until it fits.
  std::vector<wchar_t> buf(4096);
  DWORD n = 0;
  for (;;) {
    n = ::GetPrivateProfileSectionW(section.c_str(), buf.data(), static_cast<DWORD>(buf.size()), path_.c_str());
    if (n + 2 < buf.size()) break;
    buf.resize(buf.size() * 2);
  }
  Section keys;
  for (std::size_t at = 0; at < n;) {
    const std::wstring_view line(buf.data() + at);
    at += line.size() + 1;
    const std::size_t equals = line.find(L'=');
    std::wstring_view value = equals == std::wstring_view::npos ? std::wstring_view() : Trimmed(line.substr(equals + 1));
    // A value in quotes, single or double, is read without them.
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    keys.emplace_back(UpperPath(std::wstring(Trimmed(line.substr(0, equals)))), std::wstring(value));
  }
  return snapshot_->emplace(name, std::move(keys)).first->second;
}

std::string ProfileStore::ReadText(std::string_view section, std::string_view key) const {
  const std::wstring wsection = Widen(section);
  const std::wstring wkey = Widen(key);
  if (snapshot_) {
    const std::wstring wanted = UpperPath(wkey);
    for (const auto& [name, value] : SnapshotSection(wsection))
      if (name == wanted) return Narrow(value);
    return {};
  }
  // A value that fills the buffer may have been cut: grow until it fits.
  std::vector<wchar_t> buf(1024);
  for (;;) {
    const DWORD n = ::GetPrivateProfileStringW(wsection.c_str(), wkey.c_str(), L"", buf.data(),
                                               static_cast<DWORD>(buf.size()), path_.c_str());
    if (n + 1 < buf.size()) return Narrow(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

void ProfileStore::WriteText(std::string_view section, std::string_view key, std::string_view text) {
  DropSnapshot();
  EnsureUnicodeFile(path_);
  const BOOL written =
      ::WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), Widen(text).c_str(), path_.c_str());
  // Only the file name: writes the system's cached copy of the file to disk now. (Wine
  // answers FALSE to this call whatever happens, so only the write's answer counts.)
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, path_.c_str());
  if (observer_) observer_(written != FALSE);
}

}  // namespace tamrik::win32
