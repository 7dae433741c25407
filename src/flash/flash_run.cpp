#include "flash/flash_run.h"

#include "flash/failure_advice.h"
#include "settings/settings.h"

namespace tamrik {

std::optional<std::string> ParametersForAnsi(const std::string& line, const std::string& hex_path,
                                             const AnsiPaths& paths) {
  if (paths.Representable(line)) return line;
  if (hex_path.empty() || line.find(hex_path) == std::string::npos) return std::nullopt;
  const std::optional<std::string> short_path = paths.ShortPath(hex_path);
  if (!short_path || !paths.Representable(*short_path)) return std::nullopt;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find(hex_path, from)) != std::string::npos; from = at + hex_path.size())
    out.append(line, from, at - from).append(*short_path);
  out.append(line, from, std::string::npos);
  if (!paths.Representable(out)) return std::nullopt;
  return out;
}

std::string FlashReasons::ExitCode(std::uint32_t code) {
  return "avrdude завершился с кодом " + std::to_string(code);
}

FlashRunner::FlashRunner(Parts parts)
    : parts_(std::move(parts)),
      console_mode_(parts_.store, kConsoleSetting, parts_.show_console_show_button, parts_.show_console_hide_button),
      hidden_start_timer_(parts_.timers.CreateTimer(FlashTimings::kStartDelayMs, [this] { LaunchHidden(); })),
      console_start_timer_(parts_.timers.CreateTimer(FlashTimings::kStartDelayMs, [this] { LaunchConsole(); })),
      hidden_done_timer_(parts_.timers.CreateTimer(FlashTimings::kDoneDelayMs, [this] { OnDoneTimeOver(); })),
      console_done_timer_(parts_.timers.CreateTimer(FlashTimings::kDoneDelayMs, [this] { OnDoneTimeOver(); })) {}

void FlashRunner::OnHexRewritten() {
  // A console run's rewrites arrive after it has ended (the window thread waited for it), so
  // a pending "Нет изменений." is what they stop.
  hidden_done_timer_->Stop();
  console_done_timer_->Stop();
  if (held_run_) rewritten_during_run_ = true;
}

void FlashRunner::OnDoneTimeOver() {
  parts_.status.ShowStatus(rewritten_during_run_ ? FlashStatus::kChanged : FlashStatus::kNoChanges);
  rewritten_during_run_ = false;
}

void FlashRunner::ApplyConsoleMode(const TData& v) { console_mode_.Apply(v); }

void FlashRunner::PickConsoleMode(ConsoleMode mode) { console_mode_.Pick(mode); }

void FlashRunner::StartFlashRun() {
  const bool hidden = console_mode_.Is(ConsoleMode::kHidden);
  if (!hidden && !console_mode_.Is(ConsoleMode::kShown)) return;
  // A "Нет изменений." still pending from an earlier run must not replace "Прошиваю ..."
  // while this one goes on.
  hidden_done_timer_->Stop();
  console_done_timer_->Stop();
  parts_.status.ShowStatus(FlashStatus::kFlashing);
  (hidden ? hidden_start_timer_ : console_start_timer_)->Start();
}

std::optional<std::string> FlashRunner::BeginLaunch() {
  std::optional<std::string> line = ParametersForAnsi(parts_.parameters(), parts_.hex_path(), parts_.ansi);
  // The run held so far ends first, in either mode: two avrdudes cannot share the board's port.
  parts_.launcher.StopHidden();
  held_run_.reset();
  rewritten_during_run_ = false;  // this avrdude reads the file as it is now
  if (!line) parts_.status.ShowFailure(FlashReasons::kUnreadablePath);
  return line;
}

void FlashRunner::LaunchHidden() {
  const std::optional<std::string> line = BeginLaunch();
  if (!line) return;
  const std::uint32_t id = next_run_id_++;
  if (const std::optional<std::string> error = parts_.launcher.StartHidden(id, *line)) {
    return parts_.status.ShowFailure(*error);
  }
  held_run_ = id;
}

void FlashRunner::LaunchConsole() {
  const std::optional<std::string> line = BeginLaunch();
  if (!line) return;
  const AvrdudeExit exit = parts_.launcher.RunConsole(*line);
  if (exit.start_error) return parts_.status.ShowFailure(*exit.start_error);
  if (exit.exit_code != 0) return parts_.status.ShowFailure(FlashReasons::ExitCode(exit.exit_code));
  parts_.status.ShowStatus(FlashStatus::kDone);
  console_done_timer_->Start();
}

void FlashRunner::OnHiddenProgress(std::uint32_t run_id, const FlashProgress& progress) {
  if (held_run_ != run_id) return;
  parts_.status.ShowProgress(progress);
}

void FlashRunner::OnHiddenExit(std::uint32_t run_id, const AvrdudeExit& exit) {
  if (held_run_ != run_id) return;
  held_run_.reset();
  if (exit.exit_code != 0) {
    return parts_.status.ShowFailure(exit.reason.empty() ? FlashReasons::ExitCode(exit.exit_code)
                                                         : ExplainReason(exit.reason));
  }
  parts_.status.ShowStatus(FlashStatus::kDone);
  hidden_done_timer_->Start();
}

}  // namespace tamrik
