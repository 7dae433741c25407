#include "flash/flash_run.h"

#include "flash/failure_advice.h"
#include "flash/hex_check.h"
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

std::string WithConfigPath(const std::string& line, const AnsiPaths& paths) {
  for (std::size_t at = line.find("-C"); at != std::string::npos; at = line.find("-C", at + 1))
    if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') return line;
  const std::optional<std::string> config = paths.AvrdudeConfig();
  if (!config || paths.Representable(*config)) return line;
  const std::optional<std::string> short_path = paths.ShortPath(*config);
  if (!short_path || !paths.Representable(*short_path)) return line;
  return "-C \"" + *short_path + "\" " + line;
}

std::string FlashReasons::ExitCode(const Texts& texts, std::uint32_t code) {
  return texts.Format(TextId::kExitCode, {std::to_string(code)});
}

std::string FlashReasons::BothSpeeds(const Texts& texts, std::string_view first, std::string_view second) {
  return texts.Format(TextId::kBothSpeeds, {first, second});
}

std::string FlashReasons::TwinChosen(const Texts& texts, const Board& twin) {
  return texts.Format(TextId::kTwinChosen, {twin.baud, twin.name});
}

FlashRunner::FlashRunner(Parts parts, Texts texts)
    : parts_(std::move(parts)),
      texts_(texts),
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

void FlashRunner::StartFlashRun(FlashTrigger trigger) {
  const bool hidden = console_mode_.Is(ConsoleMode::kHidden);
  if (!hidden && !console_mode_.Is(ConsoleMode::kShown)) return;
  if (!HexFileAllows(trigger)) return;
  // A "Нет изменений." still pending from an earlier run must not replace "Прошиваю ..."
  // while this one goes on.
  hidden_done_timer_->Stop();
  console_done_timer_->Stop();
  if (board_noted_) {
    board_noted_ = false;
    parts_.status.SetNote(StatusNote::kBoard, {});
  }
  parts_.status.ShowStatus(FlashStatus::kFlashing);
  (hidden ? hidden_start_timer_ : console_start_timer_)->Start();
}

bool FlashRunner::HexFileAllows(FlashTrigger trigger) {
  hex_size_.reset();
  if (parts_.board == nullptr || !parts_.read_file || !parts_.board->TemplateUses(3)) return true;
  const std::string path = parts_.hex_path();
  const std::optional<std::string> text = path.empty() ? std::nullopt : parts_.read_file(path);
  if (!text) return true;  // avrdude says why it cannot read it
  // Another programmer than the bootloader, named by a hand-written line, may use it all.
  const Board* board = BoardAt(parts_.board->board());
  room_ = board != nullptr && parts_.board->BuiltInTemplate() ? board->room : kChipFlashBytes;
  const HexVerdict verdict = CheckHex(*text, room_);
  if (verdict.kind == HexVerdict::Kind::kFits) {
    hex_size_ = verdict.size;
    return true;
  }
  if (verdict.kind == HexVerdict::Kind::kUnfinished && trigger == FlashTrigger::kAuto) return false;
  hidden_done_timer_->Stop();
  console_done_timer_->Stop();
  parts_.status.ShowFailure(HexFailureText(verdict, room_, texts_));
  return false;
}

std::optional<std::string> FlashRunner::Readable(const std::string& line) {
  const std::optional<std::string> ansi = ParametersForAnsi(line, parts_.hex_path(), parts_.ansi);
  if (!ansi) {
    parts_.status.ShowFailure(texts_[TextId::kUnreadablePath]);
    return std::nullopt;
  }
  return WithConfigPath(*ansi, parts_.ansi);
}

std::optional<std::string> FlashRunner::BeginLaunch() {
  // The run held so far ends first, in either mode: two avrdudes cannot share the board's port.
  parts_.launcher.StopHidden();
  held_run_.reset();
  rewritten_during_run_ = false;  // this avrdude reads the file as it is now
  twin_ = -1;
  tried_twin_ = -1;
  return Readable(parts_.parameters());
}

void FlashRunner::StartHidden(const std::string& line) {
  whole_output_ += "avrdude.exe " + line + "\r\n";
  const std::uint32_t id = next_run_id_++;
  if (const std::optional<std::string> error = parts_.launcher.StartHidden(id, line)) {
    whole_output_ += *error;
    return parts_.status.ShowFailure(*error);
  }
  held_run_ = id;
}

void FlashRunner::LaunchHidden() {
  const std::optional<std::string> line = BeginLaunch();
  if (!line) return;
  // Only where the line takes the board's baud rate can the twin's speed be tried.
  if (parts_.board != nullptr && parts_.board->TemplateUses(2)) {
    if (const Board* board = BoardAt(parts_.board->board())) twin_ = board->twin;
  }
  whole_output_.clear();
  StartHidden(*line);
}

void FlashRunner::OnHiddenNoAnswer(std::uint32_t run_id, const std::string& output) {
  if (held_run_ != run_id || twin_ < 0) return;
  tried_twin_ = twin_;
  twin_ = -1;
  parts_.launcher.StopHidden();
  held_run_.reset();
  whole_output_ += output + "\r\n";
  if (const std::optional<std::string> line = Readable(parts_.board->LineAtBaud(BoardAt(tried_twin_)->baud)))
    StartHidden(*line);
}

void FlashRunner::LaunchConsole() {
  const std::optional<std::string> line = BeginLaunch();
  if (!line) return;
  const AvrdudeExit exit = parts_.launcher.RunConsole(*line);
  if (exit.start_error) return parts_.status.ShowFailure(*exit.start_error);
  if (exit.exit_code != 0) return parts_.status.ShowFailure(FlashReasons::ExitCode(texts_, exit.exit_code));
  parts_.status.ShowStatus(FlashStatus::kDone);
  if (hex_size_) parts_.status.ShowDetail(SizeText(*hex_size_, room_, texts_));
  console_done_timer_->Start();
}

void FlashRunner::OnHiddenProgress(std::uint32_t run_id, const FlashProgress& progress) {
  if (held_run_ != run_id) return;
  parts_.status.ShowProgress(progress);
}

void FlashRunner::OnHiddenExit(std::uint32_t run_id, const AvrdudeExit& exit) {
  if (held_run_ != run_id) return;
  held_run_.reset();
  twin_ = -1;
  whole_output_ += exit.output;
  if (exit.exit_code != 0) {
    std::string reason = exit.reason.empty() ? FlashReasons::ExitCode(texts_, exit.exit_code) : ExplainReason(exit.reason, texts_);
    if (tried_twin_ >= 0) {
      const Board* tried = BoardAt(tried_twin_);
      reason += "\n" + FlashReasons::BothSpeeds(texts_, BoardAt(tried->twin)->baud, tried->baud);
    }
    reason += "\n";
    reason += texts_[TextId::kWholeOutput];
    return parts_.status.ShowFailure(reason);
  }
  parts_.status.ShowStatus(FlashStatus::kDone);
  if (hex_size_) parts_.status.ShowDetail(SizeText(*hex_size_, room_, texts_));
  if (tried_twin_ >= 0) {
    parts_.board->Choose(tried_twin_);
    board_noted_ = true;
    parts_.status.SetNote(StatusNote::kBoard, FlashReasons::TwinChosen(texts_, *BoardAt(tried_twin_)));
  }
  hidden_done_timer_->Start();
}

}  // namespace tamrik
