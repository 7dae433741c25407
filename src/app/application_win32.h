// The application object: owns every part of a normal run and wires them. Parts are
// created in the order below and released in the reverse order, the window last; events
// reach the parts only from the start of the run on.
#pragma once

#include <memory>

#include "app/start_sequence.h"
#include "flash/auto_flash.h"
#include "flash/avrdude_launcher_win32.h"
#include "flash/board_table.h"
#include "flash/flash_run.h"
#include "flash/hex_file_events.h"
#include "flash/hex_file_reader_win32.h"
#include "ports/port_list.h"
#include "ports/port_scan_runner_win32.h"
#include "ports/port_source_win32.h"
#include "settings/settings_store_win32.h"
#include "settings/unkept_settings.h"
#include "ui/formatter_line.h"
#include "ui/hex_input.h"
#include "ui/hex_input_win32.h"
#include "ui/main_window_win32.h"
#include "ui/panel.h"
#include "ui/panel_win32.h"
#include "ui/position_store.h"
#include "ui/position_store_win32.h"
#include "ui/status_indicator.h"
#include "ui/status_indicator_win32.h"
#include "watch/folder_watcher.h"
#include "watch/folder_watcher_win32.h"
#include "win32/drop_down_list_win32.h"
#include "win32/path_case_win32.h"

namespace tamrik::win32 {

// The texts of the language the settings file's Language key names, else of the display
// language (read once, at the start).
Texts ChosenTexts(const ProfileStore& settings);

class Application : public MainWindowEvents {
 public:
  // Every text in the language of `texts`; the settings in `settings` (the file the texts' language
  // was read from). The ports are the system's unless another source is given (a benchmark's).
  Application(Texts texts, ProfileStore settings,
              std::shared_ptr<PortSource> port_source = std::make_shared<SystemPortSource>());
  ~Application() override;

  // Start, message loop until the window closes. Returns the exit code (always 0).
  int Run();

  MainWindow& window() { return *window_; }
  const CommandFormatter& formatter() const { return formatter_; }
  const FlashRunner& flash() const { return flash_; }
  const FolderWatcher& folder_watcher() const { return folder_watcher_; }
  const AutoFlash& auto_flash() const { return auto_flash_; }

 private:
  // The start's steps (app/start_sequence), each carried out by its part. A class of its own
  // rather than a second base: a class with two bases brings the runtime's multiple-base
  // type information (about 3 KB) into the executable.
  class Start;
  void OnClick(ControlId id) override;
  void OnListPick(ControlId id, int index) override;
  void OnHexEdited() override;
  void OnHexLeft() override;
  void OnCloseRequest() override;
  void OnFileDropped(const std::string& path) override;
  void OnFileHandedOver(const std::string& path) override;
  void OnPortsChanged() override;
  void OnContextClick(ControlId id) override;
  void OnShown() override;
  void RouteWorkerMessages();
  std::function<void(bool)> ShowButton(ControlId id);
  std::string HexPath() const;

  std::unique_ptr<MainWindow> window_;  // created first, released last
  ProfileStore store_;
  WindowRect window_rect_;
  MonitorAreas monitors_;
  PositionStore position_;
  ComboBoxList board_list_;
  ComboBoxList port_list_;
  BaudTable bauds_;
  CommandFormatter formatter_;
  BoardChoice board_choice_;
  FormatterLine port_line_;  // the port list composes the line through it
  PortScanRunnerWin32 port_scans_;  // a scan still running at the close is let go
  PortList ports_;
  FormTools form_tools_;
  PanelSwitch panel_;
  FadeToggle fade_;
  StatusImageView status_view_;
  StatusIndicator status_;
  UnkeptSettings unkept_settings_;
  StartCollapse collapse_;
  AvrdudeLauncherWin32 launcher_;  // released before the window: ends a held avrdude
  AnsiPathsWin32 ansi_paths_;
  HexFileReaderWin32 hex_reader_;  // a read still running at the close is let go
  FlashRunner flash_;
  SystemPathCase path_case_;
  DirectoryChangesWin32 directory_changes_;  // released before the window: stops the watch's worker
  AutoFlash auto_flash_;
  HexFileEvents hex_file_events_;
  FolderWatcher folder_watcher_;
  EditHexBox hex_box_;
  HexInput hex_input_;
};

}  // namespace tamrik::win32
