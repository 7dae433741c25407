// Anchor of the start-time figure: the least window a tool like this one needs, built the
// plain way. Common controls 6 (its manifest, least_window_bench.rc), a caption-less popup
// that stays topmost and lets others show through, labels in a Cyrillic 8-point font, two
// drop-down lists, an edit box and one tooltip; shown, painted, then its message loop.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

namespace {

constexpr wchar_t kClassName[] = L"BenchLeastWindow";

// Closing the window reaches DefWindowProcW, which destroys it; WM_DESTROY then posts the quit
// message that ends the loop in wWinMain.
LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// For a child window the menu argument carries the control's id, hence the cast. WM_SETFONT only
// lends the font, so the caller must keep it alive as long as the control. FALSE skips a redraw,
// as the parent is not shown yet.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD ex_style, int x, int y, int w,
           int h, int id, HFONT font) {
  HWND hwnd = ::CreateWindowExW(ex_style, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClassName;
  ::RegisterClassExW(&wc);

  HDC screen = ::GetDC(nullptr);
  LOGFONTW lf{};
  // A negative height asks for character height without internal leading. 8 points at 96 dpi give
  // MulDiv(8, 96, 72) = 11 after rounding, so lfHeight is -11.
  lf.lfHeight = -::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  lf.lfCharSet = RUSSIAN_CHARSET;
  lstrcpyW(lf.lfFaceName, L"MS Sans Serif");
  ::ReleaseDC(nullptr, screen);
  HFONT font = ::CreateFontIndirectW(&lf);

  // A layered window stays invisible until its attributes are set, so the alpha call below must
  // come too; 200 of 255 is about 78% opaque.
  HWND hwnd = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TOOLWINDOW, kClassName, L"Least window",
                                WS_POPUP | WS_CLIPCHILDREN, 300, 200, 119, 220, nullptr, nullptr, instance, nullptr);
  ::SetLayeredWindowAttributes(hwnd, 0, 200, LWA_ALPHA);

  Child(hwnd, L"STATIC", L"тип Arduino", 0, 0, 3, 60, 75, 15, 1, font);
  Child(hwnd, L"STATIC", L"порт Arduino", 0, 0, 3, 105, 85, 15, 2, font);
  Child(hwnd, L"STATIC", L"HEX-файл", 0, 0, 3, 150, 67, 15, 3, font);
  // For a drop-down list the height of 200 includes the opened list; the closed box takes its
  // height from the font.
  HWND boards = Child(hwnd, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 3, 75, 105, 200, 4, font);
  for (const wchar_t* board : {L"Uno", L"Nano", L"Pro Mini", L"Duemilanove"})
    ::SendMessageW(boards, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(board));
  ::SendMessageW(boards, CB_SETCURSEL, 0, 0);
  Child(hwnd, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 23, 120, 85, 200, 5, font);
  Child(hwnd, L"EDIT", L"C:\\firmware\\blink.hex", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 3, 165, 105, 20, 6,
        font);
  // Without SS_NOTIFY a static control lets the mouse through to its parent, and the tooltip would
  // never see it hover.
  HWND picture = Child(hwnd, L"STATIC", L"", SS_NOTIFY, 0, 0, 0, 48, 48, 7, font);

  // Created without an owner, so it does not go away with the main window and is destroyed after
  // the loop.
  HWND tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  wchar_t tip[] = L"Нет изменений.";
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // uId holds a window handle rather than a number, and the tooltip subclasses that window to see
  // its mouse messages, so the loop needs no relaying.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = picture;
  ti.uId = reinterpret_cast<UINT_PTR>(picture);
  ti.lpszText = tip;
  ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));

  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd);
  MSG msg;
  // Above zero, because GetMessageW returns 0 for the quit message and -1 on an error.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Moves the focus between the WS_TABSTOP controls on Tab; a message it has handled must not be
    // dispatched again.
    if (::IsDialogMessageW(hwnd, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::DestroyWindow(tooltip);
  ::DeleteObject(font);
  return 0;
}
