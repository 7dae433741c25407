// Program entry: the information switch, or a normal run.
#include <windows.h>
#include <commctrl.h>

#include "app/application_win32.h"
#include "app/command_line.h"
#include "app/single_instance_win32.h"
#include "settings/profile_store_win32.h"
#include "win32/text_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace tamrik;
  // No system box for a drive without a disk (a HEX path or its folder on a card reader or an
  // unplugged stick): the open just fails. avrdude inherits this mode.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (IsInfoSwitch(win32::Narrow(::GetCommandLineW()))) {
    ::MessageBoxW(nullptr, win32::Widen(kInfoText).c_str(), win32::Widen(kInfoCaption).c_str(), MB_OK);
    return 0;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  win32::FolderInstance instance(win32::ExecutableFolder());
  if (!instance.first()) {
    instance.BringForward();
    return 0;
  }
  {
    win32::Application app;
    instance.Announce(app.window().hwnd());
    app.Run();
  }
  return 0;
}
