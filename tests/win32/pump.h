// Waiting on real Win32 events in tests: pump the thread's messages and poll a condition
// with a generous timeout, never a fixed sleep.
#pragma once

#include <windows.h>

#include <functional>

namespace tamrik::testing {

inline void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // a destroyed main window posts it; tests go on
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 10000) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    PumpMessages();
    if (done()) return true;
    if (::GetTickCount64() > end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Pumps for a while (lets the system deliver what it queued).
inline void PumpFor(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (::GetTickCount64() < end) {
    PumpMessages();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Real mouse input at screen coordinates.
inline void MouseTo(int x, int y) {
  ::SetCursorPos(x, y);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = 0;
  in.mi.dy = 0;
  in.mi.dwFlags = MOUSEEVENTF_MOVE;
  ::SendInput(1, &in, sizeof in);
}

inline void MouseButton(bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &in, sizeof in);
}

}  // namespace tamrik::testing
