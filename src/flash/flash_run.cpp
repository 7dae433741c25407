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
      start_timer_(parts_.timers.CreateTimer(FlashTimings::kStartDelayMs, [this] { OnStartTimeOver(); })),
      stall_timer_(parts_.timers.CreateTimer(FlashTimings::kStallMs, [this] { OnStalled(); })),
      done_timer_(parts_.timers.CreateTimer(FlashTimings::kDoneDelayMs, [this] { OnDoneTimeOver(); })) {}

void FlashRunner::ApplyConsoleMode(const TData& v) { console_mode_.Apply(v); }

void FlashRunner::PickConsoleMode(ConsoleMode mode) { console_mode_.Pick(mode); }

void FlashRunner::Enter(FlashRunState next) {
  state_ = next;
  if (next != FlashRunState::kStartPending) start_timer_->Stop();
  if (!RunsHidden()) stall_timer_->Stop();
  if (next != FlashRunState::kDone) done_timer_->Stop();
}

bool FlashRunner::HoldsHidden() const {
  switch (state_) {
    case FlashRunState::kHidden:
    case FlashRunState::kHiddenReading:
    case FlashRunState::kHiddenRefused:
    case FlashRunState::kStalled:
      return true;
    default:
      return false;
  }
}

bool FlashRunner::RunsHidden() const { return HoldsHidden() && state_ != FlashRunState::kStalled; }

std::optional<std::uint32_t> FlashRunner::held_run() const {
  return HoldsHidden() ? std::optional<std::uint32_t>(run_.id) : std::nullopt;
}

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

std::optional<std::string> FlashRunner::MissingPortReason() const {
  if (!parts_.missing_port || (parts_.board != nullptr && !parts_.board->TemplateUses(1))) return std::nullopt;
  const std::string port = parts_.missing_port();
  if (port.empty()) return std::nullopt;
  return FlashReasons::MissingPort(texts_, port);
}

// ---- The user's and the file's events ----

void FlashRunner::StartFlashRun(FlashTrigger trigger) {
  const bool hidden = console_mode_.Is(ConsoleMode::kHidden);
  if (!hidden && !console_mode_.Is(ConsoleMode::kShown)) return;
  if (const std::optional<std::string> missing = MissingPortReason()) return Refuse(*missing);
  switch (state_) {
    case FlashRunState::kIdle:
    case FlashRunState::kReading:
    case FlashRunState::kStartPending:  // its verdict gives way to the newer one
    case FlashRunState::kDone:
      Enter(FlashRunState::kReading);
      break;
    case FlashRunState::kStalled:
      // That avrdude has failed already; its last words are not waited for.
      parts_.launcher.StopHidden();
      Enter(FlashRunState::kReading);
      break;
    case FlashRunState::kHidden:
    case FlashRunState::kHiddenReading:
    case FlashRunState::kHiddenRefused:  // the newer verdict decides instead
      Enter(FlashRunState::kHiddenReading);
      break;
  }
  const std::string path = parts_.hex_path();
  if (parts_.board != nullptr && parts_.hex_reader != nullptr && parts_.board->TemplateUses(3) && !path.empty())
    return ReadHexFile(trigger, hidden);
  read_ = Read{0, trigger, hidden};
  Decide(read_, std::nullopt);
}

void FlashRunner::ReadHexFile(FlashTrigger trigger, bool hidden) {
  read_ = Read{next_read_id_++, trigger, hidden};
  parts_.hex_reader->Read(read_.id, parts_.hex_path());  // may answer from inside
}

void FlashRunner::OnHexRead(std::uint32_t id, const std::optional<std::string>& bytes) {
  if (state_ != FlashRunState::kReading && state_ != FlashRunState::kHiddenReading) return;
  if (read_.id != id) return;
  // Rewritten while it was read: the rebuilt file is read again, and its verdict decides.
  if (read_.stale) return ReadHexFile(read_.trigger, read_.hidden);
  Decide(read_, bytes);
}

void FlashRunner::OnHexRewritten() {
  switch (state_) {
    case FlashRunState::kReading:
      read_.stale = true;  // the bytes on their way may be the older file's
      break;
    case FlashRunState::kHiddenReading:
      read_.stale = true;
      rewritten_ = true;
      break;
    case FlashRunState::kHidden:
    case FlashRunState::kHiddenRefused:
    case FlashRunState::kStalled:
      rewritten_ = true;
      break;
    case FlashRunState::kDone:
      // A console run's rewrites arrive after it has ended (the window thread waited for it);
      // the change they show stays instead of "Нет изменений.".
      Enter(FlashRunState::kIdle);
      break;
    case FlashRunState::kIdle:
    case FlashRunState::kStartPending:  // avrdude reads the file as it is when it starts
      break;
  }
}

void FlashRunner::OnHexPathChanged() {
  switch (state_) {
    case FlashRunState::kReading:
    case FlashRunState::kStartPending:
      // Both were for the file named before; nothing of it is flashed.
      Enter(FlashRunState::kIdle);
      parts_.status.ShowStatus(FlashStatus::kNoChanges);
      break;
    case FlashRunState::kHiddenReading:
      Enter(FlashRunState::kHidden);
      break;
    default:
      break;
  }
}

void FlashRunner::Decide(const Read& read, const std::optional<std::string>& bytes) {
  Decision decision;
  decision.hidden = read.hidden;
  const int board = parts_.board != nullptr ? parts_.board->board() : -1;
  const int twin = TwinOfBoard();
  decision.room = RoomOf(board);
  if (bytes) {  // a file that cannot be read: avrdude says why
    const HexVerdict verdict = CheckHex(*bytes, decision.room);
    if (twin >= 0) decision.twin_verdict = CheckHex(*bytes, RoomOf(twin));
    if (verdict.kind == HexVerdict::Kind::kFits) {
      decision.size = verdict.size;
    } else if (verdict.kind == HexVerdict::Kind::kUnfinished && read.trigger == FlashTrigger::kAuto) {
      // Still being written: its next rewrite decides.
      if (state_ == FlashRunState::kHiddenReading) return Enter(FlashRunState::kHidden);
      Enter(FlashRunState::kIdle);
      return parts_.status.ShowStatus(FlashStatus::kChanged);
    } else if (verdict.kind == HexVerdict::Kind::kTooLarge && decision.twin_verdict &&
               decision.twin_verdict->kind == HexVerdict::Kind::kFits) {
      // Only a board at the twin's speed can hold it: that speed alone is tried.
      decision.twin_only = true;
      decision.size = decision.twin_verdict->size;
    } else {
      return Refuse(HexFailureText(verdict, decision.room, texts_));
    }
  }
  Begin(decision);
}

void FlashRunner::Begin(const Decision& decision) {
  // The run held so far ends here, in either mode: two avrdudes cannot share the board's port,
  // and nothing it reports from now on is this run's.
  if (HoldsHidden()) parts_.launcher.StopHidden();
  decision_ = decision;
  run_ = HiddenRun{};
  rewritten_ = false;
  Enter(FlashRunState::kStartPending);
  if (board_noted_) {
    board_noted_ = false;
    parts_.status.SetNote(StatusNote::kBoard, {});
  }
  parts_.status.ShowStatus(FlashStatus::kFlashing);
  start_timer_->Start();
}

void FlashRunner::Refuse(std::string reason) {
  switch (state_) {
    case FlashRunState::kHidden:
    case FlashRunState::kHiddenReading:
    case FlashRunState::kHiddenRefused:
      // That avrdude read its build before this one was made: it writes it to the end.
      refusal_ = std::move(reason);
      return Enter(FlashRunState::kHiddenRefused);
    case FlashRunState::kStalled:
      parts_.launcher.StopHidden();
      Enter(FlashRunState::kIdle);
      return ShowRefusalAfterHeld(reason, false);
    case FlashRunState::kIdle:
    case FlashRunState::kReading:
    case FlashRunState::kStartPending:
    case FlashRunState::kDone:
      Enter(FlashRunState::kIdle);
      return parts_.status.ShowFailure(reason);
  }
}

void FlashRunner::ShowRefusalAfterHeld(std::string_view reason, bool older_written) {
  parts_.status.ShowFailure(std::string(reason) + "\n" +
                            std::string(texts_[older_written ? TextId::kOlderBuildWritten : TextId::kOlderBuildNotWritten]));
}

// ---- The run's own course ----

std::optional<std::string> FlashRunner::Readable(const std::string& line, std::string& failure) const {
  const std::optional<std::string> ansi = ParametersForAnsi(line, parts_.hex_path(), parts_.ansi);
  if (!ansi) {
    failure = texts_[TextId::kUnreadablePath];
    return std::nullopt;
  }
  return WithConfigPath(*ansi, parts_.ansi);
}

void FlashRunner::OnStartTimeOver() {
  if (state_ != FlashRunState::kStartPending) return;
  // The port may have gone while the run waited to start.
  if (const std::optional<std::string> missing = MissingPortReason()) return Refuse(*missing);
  const int twin = TwinOfBoard();
  const bool twin_only = decision_.twin_only && twin >= 0;
  std::string failure;
  const std::optional<std::string> line =
      Readable(twin_only ? parts_.board->LineAtBaud(BoardAt(twin)->baud) : parts_.parameters(), failure);
  if (!line) return Refuse(failure);
  if (decision_.hidden) return LaunchHidden(*line, twin_only ? twin : -1, twin_only ? -1 : twin);
  LaunchConsole(*line, twin_only ? twin : -1);
}

std::optional<std::string> FlashRunner::StartHidden(const std::string& line, HiddenRun run) {
  whole_output_ += "avrdude.exe " + line + "\r\n";
  run.id = next_run_id_++;
  if (std::optional<std::string> error = parts_.launcher.StartHidden(run.id, line)) {
    whole_output_ += *error;
    return error;
  }
  run_ = run;
  return std::nullopt;
}

void FlashRunner::LaunchHidden(const std::string& line, int tried_twin, int twin) {
  whole_output_.clear();
  version_at_ = std::string::npos;
  if (const std::optional<std::string> program = parts_.ansi.AvrdudeProgram()) {
    whole_output_ = *program + "\r\n";
    version_at_ = program->size();
  }
  if (const std::optional<std::string> error = StartHidden(line, HiddenRun{0, twin, tried_twin, false})) {
    Enter(FlashRunState::kIdle);
    return parts_.status.ShowFailure(*error);
  }
  Enter(FlashRunState::kHidden);
}

void FlashRunner::LaunchConsole(const std::string& line, int tried_twin) {
  const AvrdudeExit exit = parts_.launcher.RunConsole(line);
  if (exit.start_error) {
    Enter(FlashRunState::kIdle);
    return parts_.status.ShowFailure(*exit.start_error);
  }
  if (exit.exit_code != 0) {
    Enter(FlashRunState::kIdle);
    return parts_.status.ShowFailure(FlashReasons::ExitCode(texts_, exit.exit_code));
  }
  Enter(FlashRunState::kDone);
  ShowDone(tried_twin);
  done_timer_->Start();
}

void FlashRunner::OnHiddenProgress(std::uint32_t run_id, const FlashProgress& progress) {
  // A run no longer held, or one already given up, shows nothing.
  if (!RunsHidden() || run_id != run_.id) return;
  parts_.status.ShowProgress(progress);
  if (progress.phase == FlashPhase::kNone) return;
  run_.wrote = true;
  run_.twin = -1;  // the board has answered
  stall_timer_->Stop();
  stall_timer_->Start();
}

void FlashRunner::OnHiddenNoAnswer(std::uint32_t run_id, const std::string& output) {
  if (!RunsHidden() || run_id != run_.id || run_.twin < 0) return;
  const int twin = std::exchange(run_.twin, -1);
  // The report was posted; avrdude kept trying meanwhile and may have reached the board.
  if (parts_.launcher.HiddenAnswered()) return;
  whole_output_ += output + "\r\n";
  parts_.launcher.StopHidden();
  const Board& board = *BoardAt(BoardAt(twin)->twin);
  if (decision_.twin_verdict && decision_.twin_verdict->kind != HexVerdict::Kind::kFits) {
    return HiddenEnded(false, FlashReasons::TwinCannotHold(texts_, board, *BoardAt(twin)) + "\n" +
                                  HexFailureText(*decision_.twin_verdict, RoomOf(twin), texts_) + "\n" +
                                  std::string(texts_[TextId::kWholeOutput]));
  }
  std::string failure;
  const std::optional<std::string> line = Readable(parts_.board->LineAtBaud(BoardAt(twin)->baud), failure);
  if (!line) return HiddenEnded(false, failure);
  if (std::optional<std::string> error = StartHidden(*line, HiddenRun{0, -1, twin, false}))
    return HiddenEnded(false, *error);
}

void FlashRunner::OnStalled() {
  if (!RunsHidden()) return;
  // The board answered at this speed before it went silent.
  if (run_.tried_twin >= 0) KeepTwin(run_.tried_twin);
  const std::string stalled =
      std::string(texts_[TextId::kStalled]) + "\n" + std::string(texts_[TextId::kWholeOutput]);
  if (state_ != FlashRunState::kHidden) {
    // A verdict on the next build is on its way or has refused it: that avrdude's last words
    // are not waited for.
    parts_.launcher.StopHidden();
    return HiddenEnded(false, stalled);
  }
  // Shown now, whether or not avrdude's end is ever reported; its words still come to the
  // whole output.
  Enter(FlashRunState::kStalled);
  parts_.status.ShowFailure(stalled);
  parts_.launcher.EndHidden();
}

void FlashRunner::OnHiddenExit(std::uint32_t run_id, const AvrdudeExit& exit) {
  if (!HoldsHidden() || run_id != run_.id) return;
  whole_output_ += exit.output;
  const std::string_view version = AvrdudeVersion(whole_output_);
  if (!version.empty() && version_at_ != std::string::npos)
    whole_output_.insert(version_at_, texts_.Format(TextId::kAvrdudeVersion, {version}));
  version_at_ = std::string::npos;
  if (state_ == FlashRunState::kStalled) return Enter(FlashRunState::kIdle);  // its failure shows already
  if (exit.exit_code == 0) return HiddenEnded(true, {});
  std::string reason =
      exit.reason.empty() ? FlashReasons::ExitCode(texts_, exit.exit_code) : ExplainReason(exit.reason, texts_);
  // An avrdude that gives up by itself (8.x) when the board went silent in the write.
  if (run_.wrote && AdviceFor(exit.reason) == kFailureAdvice[kNoAnswerAdvice].advice)
    reason = std::string(texts_[TextId::kStalled]) + "\n" + exit.reason;
  if (run_.tried_twin >= 0 && !exit.answered) {
    const Board* tried = BoardAt(run_.tried_twin);
    reason += "\n" + (decision_.twin_only ? FlashReasons::TwinOnlyUnanswered(texts_, *BoardAt(tried->twin), *tried)
                                          : FlashReasons::BothSpeeds(texts_, BoardAt(tried->twin)->baud, tried->baud));
  }
  reason += "\n";
  reason += texts_[TextId::kWholeOutput];
  const int answered_twin = exit.answered ? run_.tried_twin : -1;
  HiddenEnded(false, reason);
  // A board that answered at the twin's speed is the twin, whatever failed after.
  if (answered_twin >= 0) KeepTwin(answered_twin);
}

void FlashRunner::HiddenEnded(bool succeeded, const std::string& failure) {
  const int tried_twin = run_.tried_twin;
  switch (state_) {
    case FlashRunState::kHidden:
      if (!succeeded) {
        Enter(FlashRunState::kIdle);
        return parts_.status.ShowFailure(failure);
      }
      Enter(FlashRunState::kDone);
      ShowDone(tried_twin);
      return done_timer_->Start();
    case FlashRunState::kHiddenReading:
      // The next build's verdict is still to come and decides what follows.
      Enter(FlashRunState::kReading);
      if (succeeded) return ShowDone(tried_twin);
      return parts_.status.ShowFailure(failure);
    case FlashRunState::kHiddenRefused:
      if (succeeded && tried_twin >= 0) KeepTwin(tried_twin);
      Enter(FlashRunState::kIdle);
      return ShowRefusalAfterHeld(std::exchange(refusal_, {}), succeeded);
    default:
      return;
  }
}

void FlashRunner::KeepTwin(int twin) {
  parts_.board->Choose(twin);
  board_noted_ = true;
  parts_.status.SetNote(StatusNote::kBoard, FlashReasons::TwinChosen(texts_, *BoardAt(twin)));
}

void FlashRunner::ShowDone(int tried_twin) {
  parts_.status.ShowStatus(FlashStatus::kDone);
  // The room of the board that answered.
  if (decision_.size)
    parts_.status.ShowDetail(SizeText(*decision_.size, tried_twin >= 0 ? RoomOf(tried_twin) : decision_.room, texts_));
  if (tried_twin >= 0) KeepTwin(tried_twin);
}

void FlashRunner::OnDoneTimeOver() {
  if (state_ != FlashRunState::kDone) return;
  Enter(FlashRunState::kIdle);
  parts_.status.ShowStatus(rewritten_ ? FlashStatus::kChanged : FlashStatus::kNoChanges);
}

}  // namespace tamrik
