// Program entry: the information switch, or a normal run (with a HEX file handed over on the
// command line, which a copy already running for this folder takes instead).
#include <windows.h>
#include <commctrl.h>

#include <utility>

#include "app/application_win32.h"
#include "app/command_line.h"
#include "app/single_instance_win32.h"
#include "settings/settings_store_win32.h"
#include "ui/main_window_win32.h"
#include "win32/text_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace tamrik;
  // No system box for a drive without a disk (a HEX path or its folder on a card reader or an
  // unplugged stick): the open just fails. avrdude inherits this mode.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const std::string command_line = win32::Narrow(::GetCommandLineW());
  // One reading of the settings file serves the texts' language and the whole start.
  win32::ProfileStore settings;
  settings.TakeSnapshot();
  const Texts texts = win32::ChosenTexts(settings);
  if (IsInfoSwitch(command_line)) {
    ::MessageBoxW(nullptr, win32::Widen(texts[TextId::kInfoText]).c_str(), win32::Widen(kInfoCaption).c_str(), MB_OK);
    return 0;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  win32::FolderInstance instance(win32::ExecutableFolder());
  // A HEX file handed over as Windows hands files to a program goes to the copy that runs for
  // this folder, this one or the one already running.
  const std::string hex_path = HexPathArgument(command_line);
  if (!instance.first()) {
    win32::HandOverToRunningCopy(instance, hex_path, texts);
    return 0;
  }
  {
    win32::Application app(texts, std::move(settings));
    instance.Announce(app.window().hwnd());
    if (!hex_path.empty()) win32::HandFileOver(app.window().hwnd(), hex_path);
    app.Run();
  }
  return 0;
}
