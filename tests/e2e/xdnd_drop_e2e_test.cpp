// A real drag and drop from another X client (xdnd_drag.py beside this file), which Wine
// turns into the WM_DROPFILES a drop from the shell gives. Runs under Wine only.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tool_process.h"

namespace tamrik::testing {
namespace {


// Wine's own conversions between Windows and Linux file names (kernel32 exports them under
// Wine only); each result is a block of the process heap.
using UnixNameFn = char*(CDECL*)(const wchar_t*);
using DosNameFn = wchar_t*(CDECL*)(const char*);

struct WineNames {
  UnixNameFn to_unix = nullptr;
  DosNameFn to_dos = nullptr;

  WineNames() {
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    to_unix = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(::GetProcAddress(kernel32, "wine_get_unix_file_name")));
    to_dos = reinterpret_cast<DosNameFn>(reinterpret_cast<void*>(::GetProcAddress(kernel32, "wine_get_dos_file_name")));
  }
  bool present() const { return to_unix != nullptr && to_dos != nullptr; }

  std::string Unix(const std::wstring& path) const {
    char* name = to_unix(path.c_str());
    std::string out = name != nullptr ? name : "";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
  }
  std::wstring Dos(const std::string& path) const {
    wchar_t* name = to_dos(path.c_str());
    std::wstring out = name != nullptr ? name : L"";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return out;
  }
};

std::wstring Quoted(const std::string& unix_path) { return L"\"" + Widen(unix_path) + L"\""; }

// Starts the Linux drag client. Wine runs a Linux program directly, but gives no handle to wait
// on, so the client writes its outcome to a report file that the caller polls for.
bool StartDrag(POINT at, const std::vector<std::string>& files, const std::string& report) {
  std::wstring command = L"/usr/bin/python3 " + Quoted(TAMRIK_SOURCE_DIR "/tests/e2e/xdnd_drag.py") +
                         L" --timeout 30 --report " + Quoted(report) + L" " + std::to_wstring(at.x) + L" " +
                         std::to_wstring(at.y);
  for (const std::string& f : files) command += L" " + Quoted(f);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  if (pi.hProcess != nullptr) ::CloseHandle(pi.hProcess);
  if (pi.hThread != nullptr) ::CloseHandle(pi.hThread);
  return true;
}

TEST(HexInput, FilesDraggedFromAnotherXClientArriveAsADropInTheirOrder) {
  const WineNames names;
  if (!names.present()) GTEST_SKIP() << "not under Wine: no X client to drag from";
  ToolFolder folder;
  // Names a URI must percent-encode: a space, Cyrillic, a percent sign.
  const std::wstring first = folder.path() + L"\\a b.hex";
  const std::wstring second = folder.path() + L"\\\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430 100%.hex";  // "прошивка 100%.hex"
  WriteFileBytes(first, ":00000001FF\n");
  WriteFileBytes(second, ":00000001FF\n");
  const std::string report = names.Unix(folder.path() + L"\\drag.report");
  ASSERT_FALSE(report.empty());

  ToolProcess tool(folder, L"");
  HWND main = tool.WaitForWindow(kMainClass);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return HeightOf(main) < 212; })) << "collapsed to the strip";
  RECT rc{};
  ::GetWindowRect(main, &rc);  // screen coordinates are the X root window's
  const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};

  const std::string second_unix = names.Unix(second);
  ASSERT_FALSE(second_unix.empty()) << "Wine gives a Cyrillic name no Linux name unless the locale is UTF-8";
  ASSERT_TRUE(StartDrag(centre, {names.Unix(first), second_unix}, report));
  const std::wstring report_file = folder.path() + L"\\drag.report";
  ASSERT_TRUE(WaitUntil([&] { return !FileBytes(report_file).empty(); }, 60000)) << "the drag client gave no report";
  ASSERT_EQ(FileBytes(report_file), "ok\n") << "the drag client's outcome";

  // The path as Wine names the Linux file it was given; the second item is handled last.
  const std::wstring expected = names.Dos(second_unix);
  ASSERT_FALSE(expected.empty());
  ASSERT_TRUE(WaitUntil([&] { return TextOf(ControlOf(main, ControlId::HexEdit)) == expected; }))
      << "the box shows \"" << Narrow(TextOf(ControlOf(main, ControlId::HexEdit))) << "\"";
  EXPECT_EQ(folder.Read(L"Init", L"HEX"), expected);
  EXPECT_EQ(HeightOf(main), 212) << "the panel opened";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(tool.WaitForExit(), 0u);
}

}  // namespace
}  // namespace tamrik::testing
