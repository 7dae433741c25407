// MainForm: the caption-less, taskbar-less window with every control of the design, in
// creation (and Tab) order. It turns control notifications into calls on MainWindowEvents;
// until events are set (the start of the run) nothing is delivered.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/hint_manager_win32.h"
#include "ui/image_button_win32.h"
#include "ui/main_window_layout.h"
#include "ui/status_image_win32.h"
#include "win32/handle_win32.h"
#include "win32/messages_win32.h"
#include "win32/timer_win32.h"
#include "win32/window_win32.h"

namespace tamrik::win32 {

// The main window's own private messages (the list is in win32/messages_win32.h).
template <>
struct MessagePayload<kSelectionChanged> : NoPayload {};
template <>
struct MessagePayload<kAfterShowing> : NoPayload {};
template <>
struct MessagePayload<kFileHandedOver> : Owned<std::string> {};

class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  // An image button or the status picture was clicked.
  virtual void OnClick(ControlId id) = 0;
  // The user picked an item of a drop-down list (after the current message).
  virtual void OnListPick(ControlId id, int index) = 0;
  // The text of the HEX box changed.
  virtual void OnHexEdited() = 0;
  // The HEX box lost the keyboard focus.
  virtual void OnHexLeft() {}
  // A close request (the close button's or the system's), before the window closes.
  virtual void OnCloseRequest() = 0;
  // One item dropped on the window (a drop of several calls this for each, in the shell's order).
  virtual void OnFileDropped(const std::string& path) = 0;
  // A file handed over on a command line (HandFileOver): taken as a drop.
  virtual void OnFileHandedOver(const std::string& path) { OnFileDropped(path); }
  // The system announced a device arriving or leaving that may be a serial port.
  virtual void OnPortsChanged() = 0;
  // A right-click (or the context menu key) on the status picture.
  virtual void OnContextClick(ControlId /*id*/) {}
  // The window has been shown and painted (after the message that showed it).
  virtual void OnShown() {}
};

class MainWindow : public WindowBase {
 public:
  // Its labels and tooltips in the language of the texts.
  explicit MainWindow(Texts texts);
  ~MainWindow() override;

  // Delivery of events starts here; null stops it.
  void SetEvents(MainWindowEvents* events) { events_ = events; }

  // Null for a control not made yet (MadeAfterFirstShowing, before the first showing's
  // follow-up).
  HWND control(ControlId id) const;
  // A button not made yet is made when asked for, shown or hidden as last asked (else as the
  // design has it).
  ImageButton& button(ControlId id);
  // Shows or hides an image button; hiding one not made yet only remembers it.
  void ShowButton(ControlId id, bool visible);
  StatusImage& status_image() const { return *status_image_; }
  HintManager& hints() { return hints_; }
  WindowTimers& timers() { return *timers_; }

  // The message loop's first look at a message: Alt+F4 from any control, then Tab, Shift+Tab
  // and Space through dialog navigation. True when the message was handled.
  bool PreTranslate(MSG& msg);

  // Shows the window (the first showing and any later one).
  void Show();
  // Files dropped from the shell are taken from here on, until the window is destroyed.
  void AcceptDrops() { AcceptFiles(true); }
  // The handlers of the private messages the workers post (messages_win32.h), one per message.
  MessageRoutes& routes() { return routes_; }
  void Close() { ::SendMessageW(hwnd(), WM_CLOSE, 0, 0); }
  // Opens the maker's web address through the shell (or hands it to the opener set here).
  void OpenSite() const;
  void SetSiteOpener(std::function<void(const std::wstring&)> opener) { site_opener_ = std::move(opener); }
  bool link_hover() const { return link_hover_; }
  // The DPI the window is laid out for.
  int dpi() const { return dpi_; }
  // Told after the window has been laid out for another DPI (it moved to a screen of another
  // scale), so that what shows pictures of its own draws them anew.
  void SetDpiListener(std::function<void(int)> listener) { dpi_listener_ = std::move(listener); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Sets or clears the style that makes the system send dropped files (what DragAcceptFiles
  // does), without loading the shell's DLL for it.
  void AcceptFiles(bool accept);
  void CreateControls();
  void MakeControl(const ControlSpec& spec);
  void MakeControlsAfterFirstShowing();
  void MakeFonts();
  void SetIcons();
  void FitScaledControls();
  void OnDpiChanged(int dpi, const RECT& suggested);
  HWND CreateStandardControl(const ControlSpec& spec);
  void StartMove();
  void OnCommand(WPARAM wp, LPARAM lp);
  void OnContextMenu(HWND child);
  void OnSelectionChanged(ControlId id);
  LRESULT OnDrawItem(const DRAWITEMSTRUCT& item);
  LRESULT OnControlColour(HDC dc, HWND control);
  void OnCloseMessage();
  void OnDropFiles(HDROP drop);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnFileHandedOver(const std::string& path);
  void OnDeviceChange(WPARAM event, LPARAM data);
  void OnAfterShowing();
  void FitDroppedWidth(HWND combo);
  void SetLinkHover(bool hover);
  static LRESULT CALLBACK LinkSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  MainWindowEvents* events_ = nullptr;
  Texts texts_;
  int dpi_ = kDesignDpi;
  UniqueIcon icon_;  // none until after the first showing
  UniqueIcon small_icon_;
  UniqueFont font_;
  UniqueFont bold_font_;
  UniqueFont link_hover_font_;
  std::unique_ptr<WindowTimers> timers_;
  std::unique_ptr<StatusImage> status_image_;
  std::map<ControlId, std::unique_ptr<ImageButton>> buttons_;
  std::map<ControlId, HWND> controls_;  // destroyed with the window
  std::map<ControlId, bool> shown_buttons_;  // as last asked by ShowButton
  HintManager hints_;
  bool link_hover_ = false;
  std::function<void(const std::wstring&)> site_opener_;
  std::function<void(int)> dpi_listener_;
  MessageRoutes routes_;
};

// Hands a file to a main window (this copy's or another copy's) as Windows hands files to a
// program on its command line: by WM_COPYDATA, taken as a drop once the window's message loop
// turns to it. Returns whether the window took it.
bool HandFileOver(HWND main_window, const std::string& path);

}  // namespace tamrik::win32
