#include "ui/hint_manager_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/hint_manager.h"
#include "win32/gdi_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

TTTOOLINFOW ToolOf(HWND control, wchar_t* text) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT;
  ti.hwnd = control;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = text;
  return ti;
}

}  // namespace

void HintManager::Attach(HWND control, std::string_view text) {
  hints_.push_back({control, std::string(text), HintLook::kShort, {}, {}});
}

void HintManager::MakeTooltips() {
  for (Hint& h : hints_)
    if (!h.tooltip) Make(h);
}

void HintManager::SetDpi(int dpi) {
  if (dpi == dpi_) return;
  dpi_ = dpi;
  for (Hint& h : hints_)
    if (h.tooltip) ApplyLooks(h);
}

void HintManager::Make(Hint& hint) const {
  // Not owned: a popup owned by a control is owned by the control's top-level window, and
  // Wine then keeps that window out of the topmost band (the window would no longer stay
  // above others). The tooltip is topmost itself and is destroyed here, so nothing else of
  // ownership is needed. Created with WS_EX_TOPMOST it is placed at the top of the topmost
  // band already (and the control moves it there again each time it shows a tip): a
  // SetWindowPos to HWND_TOPMOST would only cost the start time.
  HWND tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);

  std::wstring wide = Widen(hint.text);
  TTTOOLINFOW ti = ToolOf(hint.control, wide.data());
  ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  ::SendMessageW(tooltip, TTM_SETTIPTEXTCOLOR, ToColorRef(HintSettings::kTextColour), 0);
  ::SendMessageW(tooltip, TTM_SETTIPBKCOLOR, ToColorRef(HintSettings::kBackgroundColour), 0);
  ::SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(HintSettings::kInitialDelayMs, 0));
  hint.tooltip.reset(tooltip);
  ApplyLooks(hint);
}

// The font, the widest line, the showing time and the margins, for the current DPI; the old
// font is deleted only once the tooltip holds the new one.
void HintManager::ApplyLooks(Hint& hint) const {
  HWND tooltip = hint.tooltip.get();
  UniqueFont font = MakeFont({HintSettings::kFontFace, FontPixels(HintSettings::kFontPoints, dpi_)});
  ::SendMessageW(tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  hint.font = std::move(font);
  ApplyLayout(hint);
  const int margin = ScaleToDpi(HintSettings::kMargin, dpi_);
  RECT margins{margin, margin, margin, margin};
  ::SendMessageW(tooltip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
}

// With a width limit the control wraps at word breaks (DT_WORDBREAK); with none (-1) it
// breaks only at the text's own line breaks. The showing time (TTDT_AUTOPOP) runs while the
// mouse rests on the control.
void HintManager::ApplyLayout(const Hint& hint) const {
  const HintLayout layout = HintLayoutFor(hint.look, dpi_);
  ::SendMessageW(hint.tooltip.get(), TTM_SETMAXTIPWIDTH, 0, layout.max_width);
  ::SendMessageW(hint.tooltip.get(), TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(layout.show_ms, 0));
}

void HintManager::SetText(HWND control, std::string_view text, HintLook look) {
  const auto hint = std::find_if(hints_.begin(), hints_.end(), [&](const Hint& h) { return h.control == control; });
  if (hint == hints_.end()) return;
  hint->text = text;
  const bool new_look = hint->look != look;
  hint->look = look;
  HWND tooltip = hint->tooltip.get();
  if (tooltip == nullptr) return;
  // The layout first, so a tooltip on show is laid out once, for its new text.
  if (new_look) ApplyLayout(*hint);
  std::wstring wide = Widen(text);
  TTTOOLINFOW ti = ToolOf(control, wide.data());
  ::SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void HintManager::Hold(HWND control, bool held) {
  HWND tooltip = TooltipOf(control);
  if (tooltip == nullptr) return;
  if (held) ::SendMessageW(tooltip, TTM_POP, 0, 0);
  ::SendMessageW(tooltip, TTM_ACTIVATE, held ? FALSE : TRUE, 0);
}

HWND HintManager::TooltipOf(HWND control) const {
  for (const Hint& h : hints_)
    if (h.control == control) return h.tooltip.get();
  return nullptr;
}

HintManager::~HintManager() {
  // Tool removed here; then each Hint destroys its window before deleting its font.
  for (const Hint& h : hints_) {
    if (!h.tooltip) continue;
    TTTOOLINFOW ti = ToolOf(h.control, nullptr);
    ::SendMessageW(h.tooltip.get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

}  // namespace tamrik::win32
