// The window procedure trampoline: the object is stored at WM_NCCREATE and every message
// is forwarded to its member. No state lives in the procedure itself.
#pragma once

#include <windows.h>

namespace tamrik::win32 {

class WindowBase {
 public:
  WindowBase() = default;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;
  virtual ~WindowBase() = default;

  HWND hwnd() const { return hwnd_; }

 protected:
  // Registers the class once per process (a second registration fails harmlessly).
  static void RegisterClassOnce(const wchar_t* class_name, HBRUSH background);
  HWND CreateWindowFor(const wchar_t* class_name, const wchar_t* text, DWORD style, DWORD ex_style, int x,
                       int y, int w, int h, HWND parent);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) = 0;
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(hwnd_, msg, wp, lp); }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
};

}  // namespace tamrik::win32
