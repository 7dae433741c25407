#include "ui/text_viewer_win32.h"

#include <shellapi.h>

#include <array>

#include "win32/handle_win32.h"

namespace tamrik::win32 {

void OpenWithShell(const std::wstring& path) {
  ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::wstring ShowInTextViewer(std::string_view text, std::wstring_view name,
                              const std::function<void(const std::wstring&)>& open) {
  std::array<wchar_t, MAX_PATH + 1> folder{};
  const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > MAX_PATH) return {};
  const std::wstring path = std::wstring(folder.data(), length) + std::wstring(name);
  UniqueKernelHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    return {};
  }
  const std::string bytes = "\xEF\xBB\xBF" + std::string(text);
  DWORD written = 0;
  if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size())
    return {};
  file.reset();
  if (open) open(path);
  return path;
}

}  // namespace tamrik::win32
