#include "app/application_win32.h"

namespace tamrik::win32 {

Application::Application() : window_(std::make_unique<MainWindow>()) {}

Application::~Application() { window_->SetEvents(nullptr); }

void Application::Start() {
  window_->SetEvents(this);
  window_->Show();
}

int Application::Run() {
  Start();
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Dialog navigation: Tab and Shift+Tab through the controls, Space on buttons.
    if (::IsDialogMessageW(window_->hwnd(), &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

void Application::OnClick(ControlId id) {
  if (id == ControlId::CloseButton) window_->Close();
}

void Application::OnListPick(ControlId, int) {}

void Application::OnHexEdited() {}

void Application::OnCloseRequest() {}

}  // namespace tamrik::win32
