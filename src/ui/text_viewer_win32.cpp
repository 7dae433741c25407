#include "ui/text_viewer_win32.h"

#include <shellapi.h>

#include <array>

#include "win32/handle_win32.h"

namespace tamrik::win32 {

namespace {

// Without its own error boxes: where this fails, the next way is tried.
bool Execute(const wchar_t* file, const std::wstring& parameters = {}) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file;
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExW(&info) != FALSE;
}

}  // namespace

TextOpeners SystemTextOpeners() {
  return {
      // Fails (SE_ERR_NOASSOC, 31) where .txt has no program (Notepad removed; Wine's
      // default prefix).
      [](const std::wstring& path) { return Execute(path.c_str()); },
      [](const std::wstring& path) { return Execute(L"notepad.exe", L"\"" + path + L"\""); },
      [](const std::wstring& path) {
        // rundll32's OpenAs_RunDLL shows the dialog in a process of its own: the window goes
        // on meanwhile (SHOpenWithDialog would hold the window thread in its modal loop).
        return Execute(L"rundll32.exe", L"shell32.dll,OpenAs_RunDLL " + path);
      },
  };
}

bool OpenTextFile(const std::wstring& path, const TextOpeners& openers) {
  for (const auto* opener : {&openers.shell, &openers.notepad, &openers.open_with})
    if (*opener && (*opener)(path)) return true;
  return false;
}

std::wstring ShowInTextViewer(std::string_view text, std::wstring_view name,
                              const std::function<void(const std::wstring&)>& open) {
  std::array<wchar_t, MAX_PATH + 1> folder{};
  const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > MAX_PATH) return {};
  const std::wstring path = std::wstring(folder.data(), length) + std::wstring(name);
  UniqueFile file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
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
