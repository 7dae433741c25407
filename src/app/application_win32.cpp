#include "app/application_win32.h"

#include "settings/settings.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {
// After this long the window shrinks to its strip of buttons, whatever height it was shown with.
constexpr std::uint32_t kCollapseDelayMs = 100;
}  // namespace

Application::Application()
    : window_(std::make_unique<MainWindow>()),
      window_rect_(window_->hwnd()),
      position_(store_, window_rect_),
      board_list_(window_->control(ControlId::BoardCombo)),
      port_list_(window_->control(ControlId::PortCombo)),
      formatter_(CommandFormatter::Sources{
          [this] { return port_list_.SelectedText(); },
          [this] { return bauds_.found(); },
          [this] { return WindowText(window_->control(ControlId::HexEdit)); },
      }),
      board_choice_(board_list_, bauds_, formatter_, store_),
      ports_(port_list_, port_scanner_, formatter_, store_),
      form_tools_(window_->hwnd()),
      panel_(form_tools_),
      fade_(form_tools_),
      status_view_(window_->status_image(), window_->hints()),
      status_(LoadAnimationStreams(), status_view_, window_->timers()),
      collapse_timer_(window_->timers().CreateTimer(kCollapseDelayMs, [this] { Collapse(); })) {}

Application::~Application() { window_->SetEvents(nullptr); }

// What the start brings back from the settings file, in its fixed order; nothing is written.
void Application::RunStartSequence() {
  fade_.ToggleFade();  // topmost and translucent from before the first showing
  formatter_.SetTemplate(ReadSetting(store_, kParamSetting));
  ports_.Refresh();  // the stored port selected again when present
  collapse_timer_->Start();
  status_.ShowStatus(TData());  // nothing counts as status 0
  board_choice_.Restore(ReadSetting(store_, kBoardSetting));
}

void Application::Collapse() {
  panel_.ClosePanel();
  SetWindowHeight(form_tools_, TData(FormGeometry::kCollapsedHeight));
}

void Application::Start() {
  window_->SetEvents(this);
  RunStartSequence();
  // The first showing: the stored position is applied before the window is first painted.
  position_.LoadAtFirstShowing();
  window_->Show();
}

int Application::Run() {
  Start();
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (window_->PreTranslate(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

void Application::OnClick(ControlId id) {
  switch (id) {
    case ControlId::CloseButton:
      position_.Save();
      window_->Close();  // the close request saves once more
      break;
    case ControlId::ParamsButton:
      panel_.TogglePanel();
      break;
    case ControlId::RefreshButton:
      ports_.Refresh();
      break;
    default:
      break;
  }
}

void Application::OnListPick(ControlId id, int index) {
  if (id == ControlId::BoardCombo) board_choice_.OnPicked(index);
  if (id == ControlId::PortCombo) ports_.OnPicked(index);
}

void Application::OnHexEdited() {}

void Application::OnCloseRequest() { position_.Save(); }

}  // namespace tamrik::win32
