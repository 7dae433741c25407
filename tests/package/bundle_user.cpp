// bundle_user: what the release bundle's test does as the user would, from another process.
//
//   bundle_user pick BOARD PORT HEX   in the running tool's window: picks the board and the
//                                     port in their lists, types the HEX path into its box and
//                                     switches to auto-flash (the tool writes its settings file
//                                     itself, as for a user)
//   bundle_user version FILE          prints the version resource of FILE, one "Name=value"
//                                     line each (UTF-8), as Explorer's Properties read it
//
// Exit code 0 when everything was found and done, 1 otherwise (with the reason on stderr).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/tool_process.h"

namespace {

using tamrik::ControlId;
using namespace tamrik::testing;

int Fail(const std::string& reason) {
  std::fprintf(stderr, "bundle_user: %s\n", reason.c_str());
  return 1;
}

void Print(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Selects ITEM in the drop-down list as a user's pick reaches the window.
bool Pick(HWND main, ControlId id, const std::wstring& item) {
  HWND combo = ControlOf(main, id);
  const std::vector<std::wstring> items = ItemsOf(combo);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] != item) continue;
    ::SendMessageW(combo, CB_SETCURSEL, i, 0);
    ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    return SelectedItemOf(combo) == item;
  }
  return false;
}

bool Visible(HWND main, ControlId id) { return ::IsWindowVisible(ControlOf(main, id)) != FALSE; }

int PickSettings(const std::wstring& board, const std::wstring& port, const std::wstring& hex) {
  HWND main = nullptr;
  WaitUntil([&] {
    main = ::FindWindowW(kMainClass, nullptr);
    return main != nullptr && ::IsWindowVisible(main);
  });
  if (main == nullptr) return Fail("no tool window");
  if (!Pick(main, ControlId::BoardCombo, board)) return Fail("no board " + Narrow(board) + " in the list");
  if (!Pick(main, ControlId::PortCombo, port)) return Fail("no port " + Narrow(port) + " in the list");
  HWND edit = ControlOf(main, ControlId::HexEdit);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(hex.c_str()));  // a change, as typing
  if (TextOf(edit) != hex) return Fail("the HEX box did not take the path");
  // The visible one of the pair names the current mode; a click switches to the other.
  if (Visible(main, ControlId::FlashButton)) ::SendMessageW(ControlOf(main, ControlId::FlashButton), BM_CLICK, 0, 0);
  if (!WaitUntil([&] { return Visible(main, ControlId::AutoFlashButton); }, 5000)) return Fail("auto-flash did not come on");
  return 0;
}

int PrintVersion(const std::wstring& file) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return Fail("no version resource in " + Narrow(file));
  std::vector<unsigned char> data(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return Fail("GetFileVersionInfoW failed");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr)
    return Fail("no fixed file information");
  auto numbers = [](DWORD ms, DWORD ls) {
    return std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) + "." + std::to_string(HIWORD(ls)) + "." +
           std::to_string(LOWORD(ls));
  };
  Print("FILEVERSION=" + numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
  Print("PRODUCTVERSION=" + numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  // The strings of the first translation, as Explorer shows them.
  struct Translation {
    WORD language, code_page;
  }* translations = nullptr;
  if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation))
    return Fail("no translation");
  wchar_t block[64];
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations[0].language, translations[0].code_page);
  for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion", L"LegalCopyright",
                              L"OriginalFilename"}) {
    wchar_t* value = nullptr;
    if (::VerQueryValueW(data.data(), (std::wstring(block) + name).c_str(), reinterpret_cast<void**>(&value), &length) &&
        value != nullptr)
      Print(Narrow(name) + "=" + Narrow(std::wstring(value, length > 0 ? length - 1 : 0)));
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == L"pick") return PickSettings(args[1], args[2], args[3]);
  if (args.size() == 2 && args[0] == L"version") return PrintVersion(args[1]);
  return Fail("usage: bundle_user pick BOARD PORT HEX | bundle_user version FILE");
}
