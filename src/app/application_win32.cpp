/*
 * Builds the parts of a normal run, wires them and pumps the message loop that drives them. Window
 * events come in through the overrides and go to the part concerned, while workers' results come
 * in as routed messages. Parts reach one another through references and small lambdas that ask for
 * the current state when called. The constructor holds the port scan and the folder watch, Run
 * connects the events and carries out the start steps, and OnShown releases what was held.
 */
#include "app/application_win32.h"

#include "settings/settings.h"
#include "ui/text_viewer_win32.h"
#include "win32/messages_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {
// A press right of the status picture drags the window; one on it starts a flash.
int DragAreaLeft() {
  // Unscaled layout units: a picture at left 10 and 32 wide puts the edge at 42, the first
  // position to its right.
  const ControlSpec& picture = SpecOf(ControlId::StatusImage);
  return picture.left + picture.width;
}

// The status pictures fill the status picture's control at every scale.
int StatusPictureSide(int dpi) { return ScaledRect(SpecOf(ControlId::StatusImage), dpi).width; }
}  // namespace

Texts ChosenTexts(const ProfileStore& settings) {
  return Texts(ReadLanguage(settings, ::GetUserDefaultUILanguage()));
}

// Members are created in the order of their declaration, whatever the order here. Several lambdas
// name members created later: formatter_ asks ports_ and hex_input_, and ports_ writes notes to
// status_. A part must therefore not call them from its own constructor, where the member they
// name does not exist yet.
Application::Application(Texts texts, ProfileStore settings, std::shared_ptr<PortSource> port_source)
    : window_(std::make_unique<MainWindow>(texts)),
      store_(std::move(settings)),
      window_rect_(window_->hwnd()),
      position_(store_, window_rect_, monitors_, WindowDesign{kWindowDesignLengths, DragAreaLeft()}),
      board_list_(window_->control(ControlId::BoardCombo)),
      port_list_(window_->control(ControlId::PortCombo)),
      formatter_(CommandFormatter::Sources{
          [this] { return ports_.Port(); },
          [this] { return bauds_.found(); },
          [this] { return HexPath(); },
      }),
      board_choice_(board_list_, bauds_, formatter_, store_),
      port_line_(formatter_),
      port_scans_(window_->hwnd(), std::move(port_source)),
      ports_(PortList::Parts{
          port_list_,
          port_scans_,
          port_line_,
          store_,
          window_->timers(),
          [this](std::string_view note) { status_.SetNote(StatusNote::kPort, note); },
          [this](std::string_view label) { window_->hints().SetText(window_->control(ControlId::PortCombo), label); },
      }, texts),
      form_tools_(window_->hwnd(), [this] { return window_->dpi(); }),
      panel_(form_tools_),
      fade_(form_tools_),
      status_view_(window_->status_image(), window_->hints()),
      status_(LoadAnimationStreams(), status_view_, window_->timers(), texts),
      unkept_settings_(Narrow(store_.path()),
                       [this](std::string_view note) { status_.SetNote(StatusNote::kSettings, note); }, texts),
      collapse_(window_->timers(), form_tools_, panel_),
      launcher_(window_->hwnd(), texts),
      hex_reader_(window_->hwnd()),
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
          &board_choice_,
          &hex_reader_,
          [this] { return ports_.MissingPort(); },
          [this] { return ports_.Port(); },
      }, texts),
      directory_changes_(window_->hwnd()),
      auto_flash_(AutoFlash::Parts{
          window_->timers(),
          store_,
          status_,
          [this] { flash_.StartFlashRun(FlashTrigger::kAuto); },
          ShowButton(ControlId::AutoFlashButton),
          ShowButton(ControlId::FlashButton),
      }),
      hex_file_events_(flash_, auto_flash_),
      folder_watcher_(FolderWatcher::Parts{
          directory_changes_,
          window_->timers(),
          path_case_,
          [this] { hex_file_events_.OnRewritten(); },
          [this](std::string_view note) { status_.SetNote(StatusNote::kWatch, note); },
          [this] { hex_file_events_.OnPathChanged(); },
      }, texts),
      hex_box_(window_->control(ControlId::HexEdit)),
      hex_input_(hex_box_, store_, formatter_, folder_watcher_, panel_) {
  // The start's port scan and folder watch begin once the window has been shown; until then
  // the settings are read from one reading of the file (begun already for the texts' language).
  port_scans_.Hold();
  directory_changes_.Hold();
  store_.TakeSnapshot();
  store_.SetWriteObserver([this](bool written) { unkept_settings_.OnWriteResult(written); });
  // Set once for the present scale, since the listener below only reports later changes.
  status_.SetPictureSide(StatusPictureSide(window_->dpi()));
  window_->SetDpiListener([this](int dpi) { status_.SetPictureSide(StatusPictureSide(dpi)); });
  RouteWorkerMessages();
}

// Asked anew on each call, so the formatter and the flash runner see the path of the moment.
// hex_input_ is the last member created, so this must not be called during the construction of the
// others.
std::string Application::HexPath() const { return hex_input_.Path(); }

// The returned function keeps the id by value but the application by pointer, so it must not be
// called after the application is gone.
std::function<void(bool)> Application::ShowButton(ControlId id) {
  return [this, id](bool visible) { window_->ShowButton(id, visible); };
}

// What the workers post: a hidden run's progress and end, the folder watch's reports, the
// port scans' ends. Each reaches the logic on the window thread, in the order posted.
void Application::RouteWorkerMessages() {
  MessageRoutes& routes = window_->routes();
  routes.Route<kFlashProgress>([this](WPARAM wp, const FlashProgress& progress) {
    flash_.OnHiddenProgress(static_cast<std::uint32_t>(wp), progress);
  });
  routes.Route<kFlashNoAnswer>([this](WPARAM wp, const std::string& output) {
    flash_.OnHiddenNoAnswer(static_cast<std::uint32_t>(wp), output);
  });
  routes.Route<kHexRead>([this](WPARAM wp, const std::optional<std::string>& bytes) {
    flash_.OnHexRead(static_cast<std::uint32_t>(wp), bytes);
  });
  routes.Route<kFlashEnded>([this](WPARAM wp, const AvrdudeExit& exit) {
    // The launcher hears of the end first, so whatever flash_ does in answer meets a launcher that
    // already knows the run is over.
    launcher_.OnHiddenEnded(static_cast<std::uint32_t>(wp));
    flash_.OnHiddenExit(static_cast<std::uint32_t>(wp), exit);
  });
  RouteFolderWatch(routes, folder_watcher_);
  routes.Route<kPortsScanned>([this](WPARAM wp, const std::vector<SerialPort>& ports) {
    ports_.OnScanEnded(static_cast<std::uint32_t>(wp), ports);
  });
}

// This body runs before any member is released. The window goes last, so without the reset it
// could still send events to parts already destroyed.
Application::~Application() { window_->SetEvents(nullptr); }

// Turns each start step into a call on one part; the order of the steps is RunStart's. It keeps
// only a reference, so it must not outlive the application.
class Application::Start final : public StartSteps {
 public:
  explicit Start(Application& app) : app_(app) {}
  void ToggleFade() override { app_.fade_.ToggleFade(); }
  void SetParameterTemplate(const TData& text) override { app_.formatter_.SetTemplate(text); }
  void RefreshPorts() override { app_.ports_.Refresh(); }
  void StartCollapseTimer() override { app_.collapse_.Start(); }
  // The stored value becomes a status here; one outside the statuses selects none.
  void ShowStatus(const TData& index) override { app_.status_.ShowStatus(StatusOf(index)); }
  void ApplyHexPath(const TData& path) override { app_.hex_input_.ApplyHexPath(path); }
  void ApplyConsoleMode(const TData& value) override { app_.flash_.ApplyConsoleMode(value); }
  void ApplyAutoMode(const TData& value) override { app_.auto_flash_.ApplyAutoMode(value); }
  void RestoreBoard(const TData& name) override { app_.board_choice_.Restore(name); }
  void LoadPosition() override { app_.position_.LoadAtFirstShowing(); }
  void Show() override { app_.window_->Show(); }
  void AcceptDrops() override { app_.window_->AcceptDrops(); }

 private:
  Application& app_;
};

int Application::Run() {
  // Connected before the steps run: OnShown ends the holds set in the constructor, and it can
  // arrive only once the window knows its events object.
  window_->SetEvents(this);
  Start steps(*this);
  RunStart(store_, steps);
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error. Testing for more than 0 ends the loop on
  // both, so a message that was never filled in is not dispatched.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // A message PreTranslate reports as handled must not be dispatched a second time.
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
    // This pair and the console pair below work crosswise: AutoFlashButton picks kManual and
    // FlashButton picks kAuto, just as ConsoleShowButton picks kHidden and ConsoleHideButton picks
    // kShown.
    case ControlId::AutoFlashButton:
      auto_flash_.PickAutoMode(AutoMode::kManual);
      break;
    case ControlId::FlashButton:
      auto_flash_.PickAutoMode(AutoMode::kAuto);
      break;
    case ControlId::ConsoleShowButton:
      flash_.PickConsoleMode(ConsoleMode::kHidden);
      break;
    case ControlId::ConsoleHideButton:
      flash_.PickConsoleMode(ConsoleMode::kShown);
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

void Application::OnHexLeft() { hex_input_.OnBoxLeft(); }

// The one path is passed as a span of length 1 over the caller's string, without a copy, so the
// span is valid only during this call.
void Application::OnFileDropped(const std::string& path) { hex_input_.Drop(std::span(&path, 1)); }

// A file handed over on the command line is taken as a drop on the strip.
void Application::OnFileHandedOver(const std::string& path) {
  collapse_.BeforeHandOver();
  OnFileDropped(path);
}

// A device plugged in or out: scanned again, as the refresh button does, once the notices pause.
void Application::OnPortsChanged() { ports_.OnDevicesChanged(); }

// A close that does not start at the close button saves the position only here.
void Application::OnCloseRequest() { position_.Save(); }

void Application::OnShown() {
  // Dropped before the releases, so what the scan and the watch set off no longer reads the
  // settings as they stood at the start.
  store_.DropSnapshot();
  port_scans_.Release();
  directory_changes_.Release();
}

// The last hidden run's whole output, in the system's text viewer.
void Application::OnContextClick(ControlId id) {
  if (id == ControlId::StatusImage && !flash_.whole_output().empty())
    ShowInTextViewer(flash_.whole_output(), L"tamrik_uploader_avrdude.txt");
}

}  // namespace tamrik::win32
