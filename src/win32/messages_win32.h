// Private window messages of the main window, with what each carries.
#pragma once

#include <windows.h>

namespace tamrik::win32 {

enum PrivateMessage : UINT {
  // A drop-down list's selection made by the user, handled after the current message.
  // wParam: the control id; lParam: unused.
  kSelectionChanged = WM_APP + 1,
};

}  // namespace tamrik::win32
