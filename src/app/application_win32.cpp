#include "app/application_win32.h"

#include "settings/settings.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {
// After this long the window shrinks to its strip of buttons, whatever height it was shown with.
constexpr std::uint32_t kCollapseDelayMs = 100;

// The status pictures fill the status picture's control at every scale.
int StatusPictureSide(int dpi) { return ScaledRect(SpecOf(ControlId::StatusImage), dpi).width; }
}  // namespace

Application::Application(std::shared_ptr<PortScanner> port_scanner)
    : window_(std::make_unique<MainWindow>()),
      window_rect_(window_->hwnd()),
      position_(store_, window_rect_, monitors_),
      board_list_(window_->control(ControlId::BoardCombo)),
      port_list_(window_->control(ControlId::PortCombo)),
      formatter_(CommandFormatter::Sources{
          [this] { return ports_.Port(); },
          [this] { return bauds_.found(); },
          [this] { return HexPath(); },
      }),
      board_choice_(board_list_, bauds_, formatter_, store_),
      port_scans_(window_->hwnd(), std::move(port_scanner)),
      ports_(port_list_, port_scans_, formatter_, store_),
      form_tools_(window_->hwnd(), [this] { return window_->dpi(); }),
      panel_(form_tools_),
      fade_(form_tools_),
      status_view_(window_->status_image(), window_->hints()),
      status_(LoadAnimationStreams(), status_view_, window_->timers()),
      unkept_settings_(Narrow(store_.path()),
                       [this](std::string_view note) { status_.SetNote(StatusNote::kSettings, note); }),
      collapse_timer_(window_->timers().CreateTimer(kCollapseDelayMs, [this] { Collapse(); })),
      launcher_(window_->hwnd()),
      flash_(FlashRunner::Parts{
          window_->timers(),
          status_,
          launcher_,
          ansi_paths_,
          store_,
          [this] { return formatter_.line(); },
          [this] { return HexPath(); },
          ShowButton(ControlId::ConsoleShowButton),
          ShowButton(ControlId::ConsoleHideButton),
      }),
      folder_watch_(window_->hwnd()),
      auto_flash_(AutoFlash::Parts{
          window_->timers(),
          store_,
          status_,
          [this] { flash_.StartFlashRun(); },
          ShowButton(ControlId::AutoFlashButton),
          ShowButton(ControlId::FlashButton),
      }),
      watcher_(FolderWatcher::Parts{
          folder_watch_,
          window_->timers(),
          [this] {
            flash_.OnHexRewritten();
            auto_flash_.OnHexRewritten();
          },
          [this](std::string_view note) { status_.SetNote(StatusNote::kWatch, note); },
      }),
      hex_box_(window_->control(ControlId::HexEdit)),
      hex_input_(hex_box_, store_, formatter_, watcher_, panel_) {
  store_.SetWriteObserver([this](bool written) { unkept_settings_.OnWriteResult(written); });
  status_.SetPictureSide(StatusPictureSide(window_->dpi()));
  window_->SetDpiListener([this](int dpi) { status_.SetPictureSide(StatusPictureSide(dpi)); });
  RouteWorkerMessages();
}

// The HEX path is the HEX box's text as it is now, as the tool applies it.
std::string Application::HexPath() const { return CleanHexPath(WindowText(window_->control(ControlId::HexEdit))); }

std::function<void(bool)> Application::ShowButton(ControlId id) {
  return [this, id](bool visible) { window_->button(id).SetVisible(visible); };
}

// What the workers post: a hidden run's progress and end, the folder watch's reports, the
// port scans' ends. Each reaches the logic on the window thread, in the order posted.
void Application::RouteWorkerMessages() {
  window_->Route(kFlashProgress, [this](WPARAM wp, LPARAM lp) {
    flash_.OnHiddenProgress(static_cast<std::uint32_t>(wp), UnpackProgress(lp));
  });
  window_->Route(kFlashEnded, [this](WPARAM wp, LPARAM lp) {
    const std::unique_ptr<AvrdudeExit> exit = TakeOwned<AvrdudeExit>(lp);
    launcher_.OnHiddenEnded(static_cast<std::uint32_t>(wp));
    flash_.OnHiddenExit(static_cast<std::uint32_t>(wp), *exit);
  });
  for (const UINT msg : kFolderWatchMessages) {
    window_->Route(msg, [this, msg](WPARAM wp, LPARAM lp) { DeliverFolderWatchMessage(watcher_, msg, wp, lp); });
  }
  window_->Route(kPortsScanned, [this](WPARAM wp, LPARAM lp) {
    ports_.OnScanEnded(static_cast<std::uint32_t>(wp), *TakeOwned<std::vector<std::string>>(lp));
  });
}

Application::~Application() { window_->SetEvents(nullptr); }

// What the start brings back from the settings file, in its fixed order, each step to its
// end before the next; nothing is written. The order makes the parameter line right: the
// template comes before any composition, and the board restore composes last, from the
// stored board, the port (the stored one until the port scan has ended, which composes the
// line once more) and the stored HEX path.
void Application::RunStartSequence() {
  fade_.ToggleFade();  // 1: topmost and translucent from before the first showing
  formatter_.SetTemplate(ReadSetting(store_, kParamSetting));  // 2
  ports_.Refresh();                                                  // 3: the scan starts; the window does not wait for it
  collapse_timer_->Start();                                          // 4
  status_.ShowStatus(TData());                                       // 5: nothing counts as status 0
  hex_input_.ApplyHexPath(ReadSetting(store_, kHexSetting));         // 6
  flash_.ApplyConsoleMode(ReadSetting(store_, kConsoleSetting));     // 7
  auto_flash_.ApplyAutoMode(ReadSetting(store_, kAutoSetting));      // 8
  board_choice_.Restore(ReadSetting(store_, kBoardSetting));         // 9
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
  // A size stored at another display scale is the window's size at this one.
  const int dpi = window_->dpi();
  if (const int width = LengthFromStore(window_rect_.Width(), dpi); width != window_rect_.Width())
    window_rect_.SetWidth(width);
  if (const int height = LengthFromStore(window_rect_.Height(), dpi); height != window_rect_.Height())
    window_rect_.SetHeight(height);
  window_->Show();
  window_->AcceptDrops();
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
    case ControlId::StatusImage:
      flash_.StartFlashRun();
      break;
    case ControlId::AutoFlashButton:
      auto_flash_.PickAutoMode(0);
      break;
    case ControlId::FlashButton:
      auto_flash_.PickAutoMode(1);
      break;
    case ControlId::ConsoleShowButton:
      flash_.PickConsoleMode(0);
      break;
    case ControlId::ConsoleHideButton:
      flash_.PickConsoleMode(1);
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

void Application::OnHexEdited() { hex_input_.OnBoxChanged(); }

void Application::OnFileDropped(const std::string& path) { hex_input_.Drop(std::span(&path, 1)); }

// A file handed over on the command line is taken as a drop on the strip: a fresh copy's start
// collapses at once instead of closing the panel that the file has just opened.
void Application::OnFileHandedOver(const std::string& path) {
  if (collapse_timer_->IsRunning()) {
    collapse_timer_->Stop();
    Collapse();
  }
  OnFileDropped(path);
}

// A port plugged in or out: scanned again as the refresh button does.
void Application::OnPortsChanged() { ports_.Refresh(); }

void Application::OnCloseRequest() { position_.Save(); }

}  // namespace tamrik::win32
