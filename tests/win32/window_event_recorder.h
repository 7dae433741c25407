// What the main window tells its events owner, recorded for the tests to read.
#pragma once

#include <string>
#include <vector>

#include "ui/main_window_win32.h"

namespace tamrik::testing {

class WindowEventRecorder : public win32::MainWindowEvents {
 public:
  void OnClick(ControlId id) override { clicks.push_back(id); }
  void OnListPick(ControlId, int) override {}
  void OnHexEdited() override {}
  void OnFileDropped(const std::string&) override {}
  void OnPortsChanged() override { ++port_notices; }
  void OnCloseRequest() override { ++close_requests; }
  void OnContextClick(ControlId id) override { context_clicks.push_back(id); }

  std::vector<ControlId> clicks;
  std::vector<ControlId> context_clicks;
  int port_notices = 0;
  int close_requests = 0;
};

}  // namespace tamrik::testing
