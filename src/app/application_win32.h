// The application object: owns every part of a normal run, wires them, runs the start,
// the message loop and the shutdown (parts released in the reverse of their creation).
#pragma once

#include <memory>

#include "ui/main_window_win32.h"

namespace tamrik::win32 {

class Application : public MainWindowEvents {
 public:
  Application();
  ~Application() override;

  // Start, message loop until the window closes. Returns the exit code (always 0).
  int Run();

  MainWindow& window() { return *window_; }

 private:
  void Start();
  void OnClick(ControlId id) override;
  void OnListPick(ControlId id, int index) override;
  void OnHexEdited() override;
  void OnCloseRequest() override;

  std::unique_ptr<MainWindow> window_;  // created first, released last
};

}  // namespace tamrik::win32
