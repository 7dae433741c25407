#include "ui/main_window_win32.h"

#include <commctrl.h>
#include <dbt.h>
#include <shellapi.h>

#include "flash/board_table.h"
#include "ui/drop_down_list_win32.h"
#include "ui/hex_input_win32.h"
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
UniqueFont MakeFormFont(bool bold, bool underline) {
  return MakePointFont({kFontFace, kFontPoints, bold, underline, RUSSIAN_CHARSET});
}

HMENU IdOf(ControlId id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

}  // namespace

MainWindow::MainWindow() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  icon_.reset(static_cast<HICON>(::LoadImageW(instance, L"ICON0", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
  RegisterClassOnce(kClassName, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), icon_.get());

  font_ = MakeFormFont(false, false);
  bold_font_ = MakeFormFont(true, false);
  link_hover_font_ = MakeFormFont(false, true);

  CreateWindowFor(kClassName, Widen(kFormText).c_str(), WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN,
                  // A tool window gets no taskbar button (an owned window would, in Wine, refuse the
                  // topmost band).
                  WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW, FormGeometry::kCreatedLeft,
                  FormGeometry::kCreatedTop, FormGeometry::kWidth, FormGeometry::kHeight, nullptr);
  const Origin origin = CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                                      FormGeometry::kWidth, FormGeometry::kHeight);
  ::SetWindowPos(hwnd(), nullptr, origin.left, origin.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (icon_) {
    ::SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    ::SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
  }
  timers_ = std::make_unique<WindowTimers>(hwnd());
  CreateControls();
}

MainWindow::~MainWindow() {
  events_ = nullptr;
  if (hwnd() != nullptr) {
    ::RemoveWindowSubclass(control(ControlId::SiteLink), &MainWindow::LinkSubclass, kLinkSubclassId);
    ::DestroyWindow(hwnd());
  }
}

void MainWindow::CreateControls() {
  for (const ControlSpec& spec : kControls) {
    HWND hwnd_control = nullptr;
    switch (spec.kind) {
      case ControlKind::Image:
        status_image_ = std::make_unique<StatusImage>(hwnd(), static_cast<int>(spec.id), spec.left, spec.top,
                                                      spec.width, spec.height);
        hwnd_control = status_image_->hwnd();
        break;
      case ControlKind::ImageButton: {
        auto button = std::make_unique<ImageButton>(hwnd(), static_cast<int>(spec.id), spec.left, spec.top,
                                                    spec.width, spec.height, spec.first_bitmap, spec.image_count,
                                                    spec.visible);
        hwnd_control = button->hwnd();
        buttons_[spec.id] = std::move(button);
        break;
      }
      default:
        hwnd_control = CreateStandardControl(spec);
        break;
    }
    controls_[spec.id] = hwnd_control;
    ::SendMessageW(hwnd_control, WM_SETFONT, reinterpret_cast<WPARAM>(spec.bold ? bold_font_.get() : font_.get()),
                   FALSE);
  }
  for (const ControlSpec& spec : kControls)
    if (HasHint(spec)) hints_.Attach(control(spec.id), spec.text);
  ComboBoxList boards(control(ControlId::BoardCombo));
  AddBoards(boards);

  // The link is as large as its text.
  HWND link = control(ControlId::SiteLink);
  HDC dc = ::GetDC(link);
  HGDIOBJ old = ::SelectObject(dc, font_.get());
  const std::wstring text = Widen(kSiteAddress);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(link, dc);
  ::SetWindowPos(link, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowSubclass(link, &MainWindow::LinkSubclass, kLinkSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

HWND MainWindow::CreateStandardControl(const ControlSpec& spec) {
  const DWORD visible = spec.visible ? WS_VISIBLE : 0;
  const std::wstring text = Widen(spec.text);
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
      height = kComboListHeight;
      break;
    case ControlKind::Edit:
      cls = L"EDIT";
      style |= ES_AUTOHSCROLL | WS_TABSTOP;
      ex_style = WS_EX_CLIENTEDGE;
      break;
    default:
      break;
  }
  HWND h = ::CreateWindowExW(ex_style, cls, text.c_str(), style, spec.left, spec.top, spec.width, height, hwnd(),
                             IdOf(spec.id), ::GetModuleHandleW(nullptr), nullptr);
  if (spec.kind == ControlKind::DropDownList) ::SendMessageW(h, CB_SETMINVISIBLE, kComboVisibleItems, 0);
  if (spec.kind == ControlKind::Edit) ::SendMessageW(h, EM_SETLIMITTEXT, 0, 0);  // the system maximum
  return h;
}

HWND MainWindow::control(ControlId id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

ImageButton& MainWindow::button(ControlId id) const { return *buttons_.at(id); }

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
  ::ShowWindow(hwnd(), SW_SHOWNORMAL);
  ::UpdateWindow(hwnd());
  // The tooltips, which show only after a hover, are made once the window is on the screen.
  ::PostMessageW(hwnd(), kMakeTooltips, 0, 0);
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
  if (events_ == nullptr) return;
  if (buttons_.contains(id) && code == BN_CLICKED) return events_->OnClick(id);
  if (id == ControlId::StatusImage && code == STN_CLICKED) return events_->OnClick(id);
  if (id == ControlId::HexEdit && code == EN_CHANGE) return events_->OnHexEdited();
  if ((id == ControlId::BoardCombo || id == ControlId::PortCombo) && code == CBN_SELCHANGE)
    ::PostMessageW(hwnd(), kSelectionChanged, static_cast<WPARAM>(id), 0);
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

// Windows broadcasts a serial port's arrival and removal to every top-level window; other
// devices, and the bare "devices changed" notice, say nothing about ports.
void MainWindow::OnDeviceChange(WPARAM event, LPARAM data) {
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

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: StartMove(); return 0;
    case WM_COMMAND: OnCommand(wp, lp); return 0;
    case kSelectionChanged: OnSelectionChanged(static_cast<ControlId>(wp)); return 0;
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    case WM_CTLCOLORSTATIC: return OnControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_TIMER: timers_->Fire(wp); return 0;
    case WM_CLOSE: OnCloseMessage(); return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wp)); return 0;
    case WM_DEVICECHANGE: OnDeviceChange(wp, lp); return TRUE;
    case kMakeTooltips: hints_.MakeTooltips(); return 0;
    case WM_DESTROY: ::DragAcceptFiles(hwnd(), FALSE); ::PostQuitMessage(0); return 0;
    default: break;
  }
  if (const auto route = routes_.find(msg); route != routes_.end()) {
    route->second(wp, lp);
    return 0;
  }
  return Default(msg, wp, lp);
}

}  // namespace tamrik::win32
