#include "flash/flash_run.h"

#include <utility>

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

std::string FlashReasons::TwinCannotHold(const Texts& texts, const Board& board, const Board& twin) {
  return texts.Format(TextId::kTwinCannotHold, {board.baud, twin.name, twin.baud});
}

std::string FlashReasons::TwinOnlyUnanswered(const Texts& texts, const Board& board, const Board& twin) {
  return texts.Format(TextId::kTwinOnlyUnanswered, {board.name, twin.baud, twin.name});
}

std::string FlashReasons::MissingPort(const Texts& texts, std::string_view port) {
  return texts.Format(TextId::kMissingPort, {port});
}

FlashRunner::FlashRunner(Parts parts, Texts texts)
    : parts_(std::move(parts)),
      texts_(texts),
      console_mode_(parts_.store, kConsoleSetting, parts_.show_console_show_button, parts_.show_console_hide_button),
      hidden_start_timer_(parts_.timers.CreateTimer(FlashTimings::kStartDelayMs, [this] { LaunchHidden(); })),
      console_start_timer_(parts_.timers.CreateTimer(FlashTimings::kStartDelayMs, [this] { LaunchConsole(); })),
      hidden_done_timer_(parts_.timers.CreateTimer(FlashTimings::kDoneDelayMs, [this] { OnDoneTimeOver(); })),
      console_done_timer_(parts_.timers.CreateTimer(FlashTimings::kDoneDelayMs, [this] { OnDoneTimeOver(); })),
      stall_timer_(parts_.timers.CreateTimer(FlashTimings::kStallMs, [this] { OnStalled(); })) {}

void FlashRunner::OnHexRewritten() {
  // A console run's rewrites arrive after it has ended (the window thread waited for it), so
  // a pending "Нет изменений." is what they stop.
  hidden_done_timer_->Stop();
  console_done_timer_->Stop();
  if (held_run_) rewritten_during_run_ = true;
  if (pending_read_) pending_read_->stale = true;  // the bytes on their way may be the older file's
}

void FlashRunner::OnDoneTimeOver() {
  parts_.status.ShowStatus(rewritten_during_run_ ? FlashStatus::kChanged : FlashStatus::kNoChanges);
  rewritten_during_run_ = false;
}

void FlashRunner::ApplyConsoleMode(const TData& v) { console_mode_.Apply(v); }

void FlashRunner::PickConsoleMode(ConsoleMode mode) { console_mode_.Pick(mode); }

std::uint32_t FlashRunner::RoomOf(int index) const {
  // Another programmer than the bootloader, named by a hand-written line, may use it all.
  const Board* board = BoardAt(index);
  return board != nullptr && parts_.board != nullptr && parts_.board->BuiltInTemplate() ? board->room
                                                                                        : kChipFlashBytes;
}

int FlashRunner::TwinOfBoard() const {
  // Only where the line takes the board's baud rate can the twin's speed be tried.
  if (parts_.board == nullptr || !parts_.board->TemplateUses(2)) return -1;
  const Board* board = BoardAt(parts_.board->board());
  return board != nullptr ? board->twin : -1;
}

void FlashRunner::StartFlashRun(FlashTrigger trigger) {
  const bool hidden = console_mode_.Is(ConsoleMode::kHidden);
  if (!hidden && !console_mode_.Is(ConsoleMode::kShown)) return;
  pending_read_.reset();
  if (RefusedForPort()) return;
  const std::string path = parts_.hex_path();
  if (parts_.board != nullptr && parts_.hex_reader != nullptr && parts_.board->TemplateUses(3) && !path.empty())
    return ReadHexFile(trigger, hidden);
  Decide(PendingRead{0, trigger, hidden}, std::nullopt);
}

void FlashRunner::ReadHexFile(FlashTrigger trigger, bool hidden) {
  const PendingRead read{next_read_id_++, trigger, hidden};
  pending_read_ = read;
  parts_.hex_reader->Read(read.id, parts_.hex_path());  // may answer from inside
}

void FlashRunner::OnHexRead(std::uint32_t id, const std::optional<std::string>& bytes) {
  if (!pending_read_ || pending_read_->id != id) return;
  const PendingRead read = *pending_read_;
  pending_read_.reset();
  // Rewritten while it was read: the rebuilt file is read again, and its verdict decides.
  if (read.stale) return ReadHexFile(read.trigger, read.hidden);
  Decide(read, bytes);
}

bool FlashRunner::RefusedForPort() {
  if (!parts_.missing_port || (parts_.board != nullptr && !parts_.board->TemplateUses(1))) return false;
  const std::string port = parts_.missing_port();
  if (port.empty()) return false;
  Refuse(FlashReasons::MissingPort(texts_, port));
  return true;
}

void FlashRunner::Decide(const PendingRead& read, const std::optional<std::string>& bytes) {
  const int board = parts_.board != nullptr ? parts_.board->board() : -1;
  const int twin = TwinOfBoard();
  const std::uint32_t room = RoomOf(board);
  std::optional<std::uint32_t> size;
  std::optional<HexVerdict> twin_verdict;
  bool twin_only = false;
  if (bytes) {  // a file that cannot be read: avrdude says why
    const HexVerdict verdict = CheckHex(*bytes, room);
    if (twin >= 0) twin_verdict = CheckHex(*bytes, RoomOf(twin));
    if (verdict.kind == HexVerdict::Kind::kFits) {
      size = verdict.size;
    } else if (verdict.kind == HexVerdict::Kind::kUnfinished && read.trigger == FlashTrigger::kAuto) {
      return;
    } else if (verdict.kind == HexVerdict::Kind::kTooLarge && twin_verdict &&
               twin_verdict->kind == HexVerdict::Kind::kFits) {
      // Only a board at the twin's speed can hold it: that speed alone is tried.
      twin_only = true;
      size = twin_verdict->size;
    } else {
      return Refuse(HexFailureText(verdict, room, texts_));
    }
  }
  hex_size_ = size;
  room_ = room;
  twin_verdict_ = twin_verdict;
  twin_only_ = twin_only;
  twin_only_reason_ = twin_only ? FlashReasons::TwinOnlyUnanswered(texts_, *BoardAt(board), *BoardAt(twin)) : std::string();
  Begin(read.hidden);
}

void FlashRunner::Begin(bool hidden) {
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

void FlashRunner::Refuse(std::string_view reason) {
  // What the run that is not going to start would have ended, ends here.
  hidden_start_timer_->Stop();
  console_start_timer_->Stop();
  hidden_done_timer_->Stop();
  console_done_timer_->Stop();
  stall_timer_->Stop();
  if (held_run_) {
    parts_.launcher.StopHidden();
    held_run_.reset();
  }
  rewritten_during_run_ = false;
  twin_ = -1;
  parts_.status.ShowFailure(reason);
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
  stall_timer_->Stop();
  wrote_ = stalled_ = false;
  rewritten_during_run_ = false;  // this avrdude reads the file as it is now
  twin_ = -1;
  tried_twin_ = -1;
  if (RefusedForPort()) return std::nullopt;  // the port went while the run waited to start
  const int twin = TwinOfBoard();
  if (twin_only_ && twin >= 0) {
    tried_twin_ = twin;
    return Readable(parts_.board->LineAtBaud(BoardAt(twin)->baud));
  }
  twin_ = twin;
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
  whole_output_.clear();
  version_at_ = std::string::npos;
  if (const std::optional<std::string> program = parts_.ansi.AvrdudeProgram()) {
    whole_output_ = *program + "\r\n";
    version_at_ = program->size();
  }
  StartHidden(*line);
}

void FlashRunner::OnHiddenNoAnswer(std::uint32_t run_id, const std::string& output) {
  if (held_run_ != run_id || twin_ < 0) return;
  const int twin = twin_;
  twin_ = -1;
  // The report was posted; avrdude kept trying meanwhile and may have reached the board.
  if (parts_.launcher.HiddenAnswered()) return;
  whole_output_ += output + "\r\n";
  const Board& board = *BoardAt(BoardAt(twin)->twin);
  if (twin_verdict_ && twin_verdict_->kind != HexVerdict::Kind::kFits) {
    return Refuse(FlashReasons::TwinCannotHold(texts_, board, *BoardAt(twin)) + "\n" +
                  HexFailureText(*twin_verdict_, RoomOf(twin), texts_) + "\n" +
                  std::string(texts_[TextId::kWholeOutput]));
  }
  tried_twin_ = twin;
  parts_.launcher.StopHidden();
  held_run_.reset();
  if (const std::optional<std::string> line = Readable(parts_.board->LineAtBaud(BoardAt(twin)->baud)))
    StartHidden(*line);
}

void FlashRunner::KeepTwin() {
  parts_.board->Choose(tried_twin_);
  board_noted_ = true;
  parts_.status.SetNote(StatusNote::kBoard, FlashReasons::TwinChosen(texts_, *BoardAt(tried_twin_)));
}

void FlashRunner::ShowDone() {
  parts_.status.ShowStatus(FlashStatus::kDone);
  // The room of the board that answered.
  if (hex_size_) parts_.status.ShowDetail(SizeText(*hex_size_, tried_twin_ >= 0 ? RoomOf(tried_twin_) : room_, texts_));
  if (tried_twin_ >= 0) KeepTwin();
}

void FlashRunner::LaunchConsole() {
  const std::optional<std::string> line = BeginLaunch();
  if (!line) return;
  const AvrdudeExit exit = parts_.launcher.RunConsole(*line);
  if (exit.start_error) return parts_.status.ShowFailure(*exit.start_error);
  if (exit.exit_code != 0) return parts_.status.ShowFailure(FlashReasons::ExitCode(texts_, exit.exit_code));
  ShowDone();
  console_done_timer_->Start();
}

void FlashRunner::OnHiddenProgress(std::uint32_t run_id, const FlashProgress& progress) {
  if (held_run_ != run_id || stalled_) return;
  parts_.status.ShowProgress(progress);
  if (progress.phase == FlashPhase::kNone) return;
  wrote_ = true;
  stall_timer_->Stop();
  stall_timer_->Start();
}

void FlashRunner::OnStalled() {
  if (!held_run_) return;
  // Shown now, whether or not avrdude's end is ever reported; its words still come to the
  // whole output.
  stalled_ = true;
  parts_.status.ShowFailure(std::string(texts_[TextId::kStalled]) + "\n" + std::string(texts_[TextId::kWholeOutput]));
  parts_.launcher.EndHidden();
}

void FlashRunner::OnHiddenExit(std::uint32_t run_id, const AvrdudeExit& exit) {
  if (held_run_ != run_id) return;
  held_run_.reset();
  twin_ = -1;
  stall_timer_->Stop();
  whole_output_ += exit.output;
  const std::string_view version = AvrdudeVersion(whole_output_);
  if (!version.empty() && version_at_ != std::string::npos)
    whole_output_.insert(version_at_, texts_.Format(TextId::kAvrdudeVersion, {version}));
  version_at_ = std::string::npos;
  if (std::exchange(stalled_, false)) return;
  if (exit.exit_code != 0) {
    std::string reason =
        exit.reason.empty() ? FlashReasons::ExitCode(texts_, exit.exit_code) : ExplainReason(exit.reason, texts_);
    // An avrdude that gives up by itself (8.x) when the board went silent in the write.
    if (wrote_ && AdviceFor(exit.reason) == kFailureAdvice[kNoAnswerAdvice].advice)
      reason = std::string(texts_[TextId::kStalled]) + "\n" + exit.reason;
    if (tried_twin_ >= 0 && !exit.answered) {
      const Board* tried = BoardAt(tried_twin_);
      reason += "\n" + (twin_only_ ? twin_only_reason_
                                   : FlashReasons::BothSpeeds(texts_, BoardAt(tried->twin)->baud, tried->baud));
    }
    reason += "\n";
    reason += texts_[TextId::kWholeOutput];
    parts_.status.ShowFailure(reason);
    // A board that answered at the twin's speed is the twin, whatever failed after.
    if (tried_twin_ >= 0 && exit.answered) KeepTwin();
    return;
  }
  ShowDone();
  hidden_done_timer_->Start();
}

}  // namespace tamrik
