#include "ui/main_window_win32.h"

#include <commctrl.h>
#include <dbt.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "flash/board_table.h"
#include "win32/drop_down_list_win32.h"
#include "ui/hex_input_win32.h"
#include "win32/dpi_win32.h"
#include "win32/gdi_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TamrikUploaderMainForm";
constexpr UINT_PTR kLinkSubclassId = 1;
constexpr int kComboVisibleItems = 8;
constexpr int kComboListHeight = 200;  // room for the open list; the closed box keeps its own height

// The system's move command, combined with the caption hit-test code.
constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;

// The texts are Russian: the face's Cyrillic set is asked for, so they read right whatever
// the system's code page (the default set of a Western system has no Cyrillic).
UniqueFont MakeFormFont(bool bold, bool underline, int dpi) {
  return MakeFont({kFontFace, FontPixels(kFontPoints, dpi), bold, underline, RUSSIAN_CHARSET});
}

HMENU IdOf(ControlId id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

// ICON0 at `size`. The icon file carries the sizes of 100 %, 150 % and 200 % (16, 24, 32,
// 48); for another size the system scales the nearest. The window shows its icon nowhere (no
// caption bar, no taskbar button), so drawing it as the other pictures are is not worth its
// room in the executable.
UniqueIcon LoadIconAt(int size) {
  return UniqueIcon(
      static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"ICON0", IMAGE_ICON, size, size, 0)));
}

// The largest width and height of the texts drawn in the control with the font.
SIZE TextExtent(HWND control, HFONT font, const std::vector<std::wstring>& texts) {
  const WindowDc dc(control);
  const SelectedObject selected(dc.get(), font);
  SIZE largest{};
  for (const std::wstring& text : texts) {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    largest.cx = std::max(largest.cx, extent.cx);
    largest.cy = std::max(largest.cy, extent.cy);
  }
  return largest;
}

}  // namespace

MainWindow::MainWindow(Texts texts) : texts_(texts) {
  // No class icon: the window's icons are set after its first showing (SetIcons).
  RegisterClassOnce(kClassName, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  // Made centred on the primary screen at its scale; the screen it then lies on decides, and
  // only a screen of another scale makes it placed again (each placement costs the start a
  // round of the system's messages).
  const auto centred = [](int dpi) {
    const int width = ScaleToDpi(FormGeometry::kWidth, dpi);
    const int height = ScaleToDpi(FormGeometry::kHeight, dpi);
    const Origin origin =
        CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), width, height);
    return RECT{origin.left, origin.top, origin.left + width, origin.top + height};
  };
  dpi_ = SystemDpi();
  const RECT created = centred(dpi_);
  CreateWindowFor(kClassName, Widen(kFormText).c_str(), WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN,
                  // A tool window gets no taskbar button (an owned window would, in Wine, refuse the
                  // topmost band).
                  WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW, created.left, created.top,
                  created.right - created.left, created.bottom - created.top, nullptr);
  if (const int created_dpi = std::exchange(dpi_, WindowDpi(hwnd())); dpi_ != created_dpi) {
    const RECT r = centred(dpi_);
    ::SetWindowPos(hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  hints_.SetDpi(dpi_);
  MakeFonts();
  timers_ = std::make_unique<WindowTimers>(hwnd());
  CreateControls();
}

void MainWindow::MakeFonts() {
  font_ = MakeFormFont(false, false, dpi_);
  bold_font_ = MakeFormFont(true, false, dpi_);
  link_hover_font_ = MakeFormFont(false, true, dpi_);
}

// The icons at the sizes the system asks for at the window's scale. They show nowhere on the
// window itself (no caption bar, no taskbar button), so the first are set after the first
// showing: loaded and handed to the window before it, they took some 10 ms of every start
// under Wine.
void MainWindow::SetIcons() {
  icon_ = LoadIconAt(SystemMetricForDpi(SM_CXICON, dpi_));
  small_icon_ = LoadIconAt(SystemMetricForDpi(SM_CXSMICON, dpi_));
  ::SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
  ::SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
}

MainWindow::~MainWindow() {
  events_ = nullptr;
  if (hwnd() != nullptr) {
    ::RemoveWindowSubclass(control(ControlId::SiteLink), &MainWindow::LinkSubclass, kLinkSubclassId);
    ::DestroyWindow(hwnd());
  }
}

// What the first showing shows is made with the window, in table order; the rest follows it.
void MainWindow::CreateControls() {
  for (const ControlSpec& spec : kControls)
    if (!MadeAfterFirstShowing(spec)) MakeControl(spec);
  hints_.Attach(control(ControlId::PortCombo), "");  // what is behind the selected port, once known
  ComboBoxList boards(control(ControlId::BoardCombo));
  AddBoards(boards);
  FitScaledControls();
  ::SetWindowSubclass(control(ControlId::SiteLink), &MainWindow::LinkSubclass, kLinkSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
}

// A control with its font and its tooltip's text, at the window's scale. Made after a control
// that follows it in the table, it is put back in its table place, so Tab keeps that order.
void MainWindow::MakeControl(const ControlSpec& spec) {
  HWND made = nullptr;
  const PixelRect rect = ScaledRect(spec, dpi_);
  switch (spec.kind) {
    case ControlKind::Image:
      status_image_ = std::make_unique<StatusImage>(hwnd(), static_cast<int>(spec.id), rect, dpi_);
      made = status_image_->hwnd();
      break;
    case ControlKind::ImageButton: {
      const auto asked = shown_buttons_.find(spec.id);
      const bool visible = asked != shown_buttons_.end() ? asked->second : spec.visible;
      auto button = std::make_unique<ImageButton>(hwnd(), static_cast<int>(spec.id), rect, spec.first_bitmap,
                                                  spec.image_count, visible, dpi_);
      made = button->hwnd();
      buttons_[spec.id] = std::move(button);
      break;
    }
    default:
      made = CreateStandardControl(spec);
      break;
  }
  controls_[spec.id] = made;
  ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(spec.bold ? bold_font_.get() : font_.get()), FALSE);
  if (HasHint(spec)) hints_.Attach(made, ControlText(spec, texts_));
  // Its making put it last; it goes after the last control made before it in the table when
  // one later in the table exists already.
  HWND before = HWND_TOP;
  bool past = false;
  for (const ControlSpec& other : kControls) {
    if (other.id == spec.id) {
      past = true;
    } else if (HWND c = control(other.id); c != nullptr && !past) {
      before = c;
    } else if (c != nullptr) {
      ::SetWindowPos(made, before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
      return;
    }
  }
}

void MainWindow::MakeControlsAfterFirstShowing() {
  for (const ControlSpec& spec : kControls)
    if (!control(spec.id)) MakeControl(spec);
}

// What sizes itself from its font: the link is as large as its text, and a drop-down list's
// closed box as high as its font makes it; away from 96 DPI the box is brought to the design's
// height at the scale, so it lines up with its label and the edit box as at 100 %.
void MainWindow::FitScaledControls() {
  HWND link = control(ControlId::SiteLink);
  const SIZE extent = TextExtent(link, font_.get(), {Widen(kSiteAddress)});
  ::SetWindowPos(link, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (dpi_ == kDesignDpi) return;
  for (const ControlId id : {ControlId::BoardCombo, ControlId::PortCombo}) {
    HWND combo = control(id);
    const int wanted = ScaledRect(SpecOf(id), dpi_).height;
    // The frame around the field is measured, not assumed, and each step corrects the last
    // by what it gave: Wine makes the field 2 pixels higher than it is asked to.
    LRESULT field = ::SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int step = 0; step < 3 && field > 0; ++step) {
      RECT box{};
      ::GetWindowRect(combo, &box);
      if (box.bottom - box.top == wanted) break;
      field += wanted - (box.bottom - box.top);
      ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
  }
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  // The suggested place, and the size by the layout's rule: the system's suggestion is the
  // same size rounded its own way, and hops between scales must not add up rounding.
  RECT now{};
  ::GetWindowRect(hwnd(), &now);
  const int width = RescaledLength(now.right - now.left, dpi_, dpi, kWindowDesignLengths);
  const int height = RescaledLength(now.bottom - now.top, dpi_, dpi, kWindowDesignLengths);
  ::SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (dpi == dpi_) return;
  dpi_ = dpi;
  MakeFonts();
  if (icon_) SetIcons();  // else the first showing's follow-up sets them
  for (const ControlSpec& spec : kControls) {
    const PixelRect rect = ScaledRect(spec, dpi_);
    HWND c = control(spec.id);
    if (c == nullptr) continue;  // made later, at the scale of then
    if (spec.kind == ControlKind::Image) {
      status_image_->SetDpi(rect, dpi_);
    } else if (spec.kind == ControlKind::ImageButton) {
      buttons_.at(spec.id)->SetDpi(rect, dpi_);
    } else {
      const int h = spec.kind == ControlKind::DropDownList ? ScaleToDpi(kComboListHeight, dpi_) : rect.height;
      ::SetWindowPos(c, nullptr, rect.left, rect.top, rect.width, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HFONT font = spec.bold ? bold_font_.get() : font_.get();
    if (spec.kind == ControlKind::Link && link_hover_) font = link_hover_font_.get();
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  FitScaledControls();
  hints_.SetDpi(dpi_);
  if (dpi_listener_) dpi_listener_(dpi_);
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

HWND MainWindow::CreateStandardControl(const ControlSpec& spec) {
  const DWORD visible = spec.visible ? WS_VISIBLE : 0;
  const std::wstring text = Widen(ControlText(spec, texts_));
  const wchar_t* cls = L"STATIC";
  DWORD style = WS_CHILD | visible;
  DWORD ex_style = 0;
  int height = spec.height;
  switch (spec.kind) {
    case ControlKind::Label:
    case ControlKind::Link:
      // One line, cut at the edge. SS_NOTIFY: a press on a label is the label's, so it does
      // not move the window.
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY;
      break;
    case ControlKind::DropDownList:
      cls = L"COMBOBOX";
      style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
      height = ScaleToDpi(kComboListHeight, dpi_);
      break;
    case ControlKind::Edit:
      cls = L"EDIT";
      style |= ES_AUTOHSCROLL | WS_TABSTOP;
      ex_style = WS_EX_CLIENTEDGE;
      break;
    default:
      break;
  }
  const PixelRect rect = ScaledRect(spec, dpi_);
  if (spec.kind != ControlKind::DropDownList) height = rect.height;
  HWND h = ::CreateWindowExW(ex_style, cls, text.c_str(), style, rect.left, rect.top, rect.width, height, hwnd(),
                             IdOf(spec.id), ::GetModuleHandleW(nullptr), nullptr);
  if (spec.kind == ControlKind::DropDownList) ::SendMessageW(h, CB_SETMINVISIBLE, kComboVisibleItems, 0);
  if (spec.kind == ControlKind::Edit) ::SendMessageW(h, EM_SETLIMITTEXT, 0, 0);  // the system maximum
  return h;
}

HWND MainWindow::control(ControlId id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

ImageButton& MainWindow::button(ControlId id) {
  if (!buttons_.contains(id)) MakeControl(SpecOf(id));
  return *buttons_.at(id);
}

void MainWindow::ShowButton(ControlId id, bool visible) {
  shown_buttons_[id] = visible;
  if (buttons_.contains(id)) {
    buttons_.at(id)->SetVisible(visible);
  } else if (visible) {
    MakeControl(SpecOf(id));  // made shown
  }
}

bool MainWindow::PreTranslate(MSG& msg) {
  if (hwnd() == nullptr) return false;
  // Alt+F4 closes from every control: some combo box implementations swallow the key.
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4 && ::IsChild(hwnd(), msg.hwnd)) {
    ::SendMessageW(hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  return ::IsDialogMessageW(hwnd(), &msg) != FALSE;
}

void MainWindow::Show() {
  // Shown without taking the foreground: activation also brings the thread's input method up
  // (and with it COM), which being seen does not need.
  ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(hwnd());
  // What the window does not need to be seen (the foreground and the keyboard focus, the
  // workers, the controls it does not show, the tooltips, which show only after a hover)
  // follows once it is on the screen.
  Post<kAfterShowing>(hwnd(), 0);
}

void MainWindow::OnAfterShowing() {
  ::SetForegroundWindow(hwnd());
  if (events_ != nullptr) events_->OnShown();
  if (!icon_) SetIcons();
  MakeControlsAfterFirstShowing();
  hints_.MakeTooltips();
}

void MainWindow::AcceptFiles(bool accept) {
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd(), GWL_EXSTYLE);
  ::SetWindowLongPtrW(hwnd(), GWL_EXSTYLE, accept ? style | WS_EX_ACCEPTFILES : style & ~WS_EX_ACCEPTFILES);
}

void MainWindow::OpenSite() const {
  const std::wstring address = Widen(kSiteScheme) + Widen(kSiteAddress);
  if (site_opener_) return site_opener_(address);
  // The result is not looked at: with no program for web addresses nothing happens.
  ::ShellExecuteW(nullptr, L"open", address.c_str(), L"", nullptr, SW_SHOWNORMAL);
}

void MainWindow::StartMove() {
  ::ReleaseCapture();
  ::SendMessageW(hwnd(), WM_SYSCOMMAND, kMoveByCaption, 0);
}

void MainWindow::OnCommand(WPARAM wp, LPARAM) {
  const auto id = static_cast<ControlId>(LOWORD(wp));
  const WORD code = HIWORD(wp);
  if (id == ControlId::SiteLink && code == STN_CLICKED) return OpenSite();
  // The box's tooltip would cover the open list's items: the list holds the mouse, which the
  // tooltip takes as resting over the box.
  if (id == ControlId::PortCombo && (code == CBN_DROPDOWN || code == CBN_CLOSEUP))
    hints_.Hold(control(id), code == CBN_DROPDOWN);
  if (id == ControlId::PortCombo && code == CBN_DROPDOWN) return FitDroppedWidth(control(id));
  if (events_ == nullptr) return;
  if (buttons_.contains(id) && code == BN_CLICKED) return events_->OnClick(id);
  if (id == ControlId::StatusImage && code == STN_CLICKED) return events_->OnClick(id);
  if (id == ControlId::HexEdit && code == EN_CHANGE) return events_->OnHexEdited();
  if (id == ControlId::HexEdit && code == EN_KILLFOCUS) return events_->OnHexLeft();
  if ((id == ControlId::BoardCombo || id == ControlId::PortCombo) && code == CBN_SELCHANGE)
    Post<kSelectionChanged>(hwnd(), static_cast<WPARAM>(id));
}

// The open list is as wide as its longest item ("COM12 — USB Serial Device"), in the font of
// the moment, while the closed box keeps its width.
void MainWindow::FitDroppedWidth(HWND combo) {
  std::vector<std::wstring> items;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0) continue;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    items.push_back(std::move(text));
  }
  // The items' margins, the list's frame and, past the visible items, its scroll bar.
  int width = TextExtent(combo, font_.get(), items).cx + ScaleToDpi(8, dpi_);
  if (count > kComboVisibleItems) width += SystemMetricForDpi(SM_CXVSCROLL, dpi_);
  ::SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void MainWindow::OnSelectionChanged(ControlId id) {
  if (events_ == nullptr) return;
  const int index = static_cast<int>(::SendMessageW(control(id), CB_GETCURSEL, 0, 0));
  events_->OnListPick(id, index);
}

LRESULT MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const auto id = static_cast<ControlId>(item.CtlID);
  if (id == ControlId::StatusImage) {
    status_image_->Draw(item);
  } else if (const auto it = buttons_.find(id); it != buttons_.end()) {
    it->second->Draw(item);
  }
  return TRUE;
}

LRESULT MainWindow::OnControlColour(HDC dc, HWND control_hwnd) {
  const bool link = control_hwnd == control(ControlId::SiteLink);
  ::SetTextColor(dc, link ? ToColorRef(link_hover_ ? kLinkHoverColour : kLinkColour) : RGB(0, 0, 0));
  ::SetBkColor(dc, ToColorRef(kFormBackground));
  return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
}

void MainWindow::OnCloseMessage() {
  if (events_ != nullptr) events_->OnCloseRequest();
  ::DestroyWindow(hwnd());
}

void MainWindow::OnDropFiles(HDROP drop) {
  // Each item is handled to its end before the next; the drop is released after the last.
  const std::vector<std::string> paths = DroppedPaths(drop);
  if (events_ != nullptr)
    for (const std::string& path : paths) events_->OnFileDropped(path);
  ::DragFinish(drop);
}

namespace {
// WM_COPYDATA's mark of a handed-over file (the letters "TmFi").
constexpr ULONG_PTR kHandedFileMark = 0x546D4669;
// More than any path Windows hands over: 32,767 UTF-16 units, up to 3 UTF-8 bytes each.
constexpr DWORD kHandedFileMaxBytes = 3 * 32767;
// A running copy takes the file when its window thread next turns to its queue: at once, or
// when a console run has ended (avrdude's retries on a silent port take about 100 s).
constexpr UINT kHandOverWaitMs = 120000;
}  // namespace

bool HandFileOver(HWND main_window, const std::string& path) {
  COPYDATASTRUCT data{kHandedFileMark, static_cast<DWORD>(path.size()), const_cast<char*>(path.data())};
  DWORD_PTR taken = FALSE;
  return ::SendMessageTimeoutW(main_window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                               kHandOverWaitMs, &taken) != 0 &&
         taken == TRUE;
}

// Another program's data: only a path of bounded size with the mark is taken. The data lives
// only while this message is handled, so the path is taken after it.
LRESULT MainWindow::OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kHandedFileMark || data->lpData == nullptr || data->cbData == 0 ||
      data->cbData > kHandedFileMaxBytes)
    return FALSE;
  const char* bytes = static_cast<const char*>(data->lpData);
  return Post<kFileHandedOver>(hwnd(), 0, std::make_unique<std::string>(bytes, strnlen(bytes, data->cbData)));
}

void MainWindow::OnFileHandedOver(const std::string& path) {
  if (events_ != nullptr) events_->OnFileHandedOver(path);
}

// Windows broadcasts to every top-level window, unasked, a serial port's arrival and removal
// when its driver announces the port (CH340, FTDI), and the bare "devices changed" whenever
// a device comes or goes: a board on the system's own usbser driver (a genuine Uno) gives only
// that. The window registers for no device interface's notices: under Wine a registration
// costs a thread of its own (about 1 MB resident, and RPCRT4) for what the broadcast says.
// Volumes and other devices say nothing about ports.
void MainWindow::OnDeviceChange(WPARAM event, LPARAM data) {
  if (event == DBT_DEVNODES_CHANGED) {
    if (events_ != nullptr) events_->OnPortsChanged();
    return;
  }
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_PORT) return;
  if (events_ != nullptr) events_->OnPortsChanged();
}

void MainWindow::SetLinkHover(bool hover) {
  HWND link = control(ControlId::SiteLink);
  if (hover) RequestLeaveNotice(link);
  if (link_hover_ == hover) return;
  link_hover_ = hover;
  ::SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(hover ? link_hover_font_.get() : font_.get()), TRUE);
}

LRESULT CALLBACK MainWindow::LinkSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<MainWindow*>(data);
  switch (msg) {
    case WM_MOUSEMOVE:
      self->SetLinkHover(true);
      break;
    case WM_MOUSELEAVE:
      self->SetLinkHover(false);
      break;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

// A child's right-click reaches its parent as WM_CONTEXTMENU naming the child.
void MainWindow::OnContextMenu(HWND child) {
  if (events_ != nullptr && child == status_image_->hwnd()) events_->OnContextClick(ControlId::StatusImage);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: StartMove(); return 0;
    case WM_COMMAND: OnCommand(wp, lp); return 0;
    case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wp)); return 0;
    case kSelectionChanged: OnSelectionChanged(static_cast<ControlId>(wp)); return 0;
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    case WM_CTLCOLORSTATIC: return OnControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_TIMER: timers_->Fire(wp); return 0;
    case WM_CLOSE: OnCloseMessage(); return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wp)); return 0;
    case WM_COPYDATA: return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp));
    case kFileHandedOver: OnFileHandedOver(*Take<kFileHandedOver>(lp)); return 0;
    case WM_DEVICECHANGE: OnDeviceChange(wp, lp); return TRUE;
    case kAfterShowing: OnAfterShowing(); return 0;
    case WM_DPICHANGED: OnDpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp)); return 0;
    case WM_DESTROY: AcceptFiles(false); ::PostQuitMessage(0); return 0;
    default: break;
  }
  if (routes_.Deliver(msg, wp, lp)) return 0;
  return Default(msg, wp, lp);
}

}  // namespace tamrik::win32
