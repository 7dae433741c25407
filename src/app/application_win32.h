// The application object: owns every part of a normal run and wires them. Parts are
// created in the order below and released in the reverse order, the window last; events
// reach the parts only from the start of the run on.
#pragma once

#include <memory>

#include "flash/board_table.h"
#include "settings/position_store.h"
#include "settings/position_store_win32.h"
#include "settings/profile_store_win32.h"
#include "ui/drop_down_list_win32.h"
#include "ui/form_tools_win32.h"
#include "ui/main_window_win32.h"
#include "ui/panel.h"
#include "ui/port_list.h"
#include "ui/port_scanner_win32.h"
#include "ui/status_indicator.h"
#include "ui/status_indicator_win32.h"

namespace tamrik::win32 {

class Application : public MainWindowEvents {
 public:
  Application();
  ~Application() override;

  // Start, message loop until the window closes. Returns the exit code (always 0).
  int Run();

  MainWindow& window() { return *window_; }
  const CommandFormatter& formatter() const { return formatter_; }

 private:
  void Start();
  void RunStartSequence();
  void OnClick(ControlId id) override;
  void OnListPick(ControlId id, int index) override;
  void OnHexEdited() override;
  void OnCloseRequest() override;
  void Collapse();

  std::unique_ptr<MainWindow> window_;  // created first, released last
  ProfileStore store_;
  WindowRect window_rect_;
  PositionStore position_;
  ComboBoxList board_list_;
  ComboBoxList port_list_;
  BaudTable bauds_;
  CommandFormatter formatter_;
  BoardChoice board_choice_;
  DevicePortScanner port_scanner_;
  PortList ports_;
  FormTools form_tools_;
  PanelSwitch panel_;
  FadeToggle fade_;
  StatusImageView status_view_;
  StatusIndicator status_;
  std::unique_ptr<OneShotTimer> collapse_timer_;
};

}  // namespace tamrik::win32
