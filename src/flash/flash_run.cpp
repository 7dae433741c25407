#include "flash/flash_run.h"

#include <utility>
#include <variant>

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

// ---- The regions ----

void FlashRunner::SetHeld(Held state) {
  held_ = std::move(state);
  // Entering a state starts its timer afresh (a write's progress re-enters Writing).
  stall_timer_->Stop();
  done_timer_->Stop();
  if (std::holds_alternative<held::Writing>(held_)) stall_timer_->Start();
  if (std::holds_alternative<held::Done>(held_)) done_timer_->Start();
}

void FlashRunner::SetNext(NextBuild state) {
  next_ = std::move(state);
  start_timer_->Stop();
  if (std::holds_alternative<next::StartPending>(next_)) start_timer_->Start();
}

const LaunchedRun* FlashRunner::Running() const {
  if (const auto* s = std::get_if<held::FirstAttempt>(&held_)) return &s->run;
  if (const auto* s = std::get_if<held::AtTwinSpeed>(&held_)) return &s->run;
  if (const auto* s = std::get_if<held::Writing>(&held_)) return &s->run;
  return nullptr;
}

LaunchedRun* FlashRunner::Running() { return const_cast<LaunchedRun*>(std::as_const(*this).Running()); }

std::optional<std::uint32_t> FlashRunner::held_run() const {
  if (const auto* s = std::get_if<held::Stalled>(&held_)) return s->id;
  if (const LaunchedRun* run = Running()) return run->id;
  return std::nullopt;
}

std::uint32_t FlashRunner::RoomOf(int index) const {
  // Another programmer than the bootloader, named by a hand-written line, may use it all.
  const Board* board = BoardAt(index);
  return board != nullptr && parts_.board != nullptr && parts_.board->BuiltInTemplate() ? board->room
                                                                                        : kChipFlashBytes;
}

int FlashRunner::TwinOfBoard() const {
  // Only where the line takes the board's baud rate can the twin's speed be tried.
  if (parts_.board == nullptr || !parts_.board->TemplateUses(Placeholder::kBaud)) return -1;
  const Board* board = BoardAt(parts_.board->board());
  return board != nullptr ? board->twin : -1;
}

// ---- Events of both regions ----

void FlashRunner::StartFlashRun(FlashTrigger trigger) {
  const bool hidden = console_mode_.Is(ConsoleMode::kHidden);
  if (!hidden && !console_mode_.Is(ConsoleMode::kShown)) return;
  if (const std::optional<std::string> missing = UnfitReason()) return Refuse(*missing, next::Before::kNone);
  if (std::holds_alternative<held::Stalled>(held_)) {
    // That avrdude has failed already; its last words are not waited for.
    parts_.launcher.StopHidden();
    SetHeld(held::None{});
  }
  // The new run's course follows "Готово." instead of "Нет изменений.".
  if (std::holds_alternative<held::Done>(held_)) SetHeld(held::None{});
  // A read or a start on its way gives way to this one; a refusal waiting, to its verdict.
  Read(next::Reading{0, trigger, hidden, next::Then::kBegin, -1,
                     Running() != nullptr ? next::Before::kRunning : next::Before::kNone, false});
}

void FlashRunner::OnHexRewritten() {
  ++rewrites_;
  if (LaunchedRun* run = Running()) run->rewritten = true;
  // A console run's rewrites arrive after it has ended (the window thread waited for it); the
  // change they show stays instead of "Нет изменений.".
  if (std::holds_alternative<held::Done>(held_)) SetHeld(held::None{});
  // The bytes on their way may be the older file's. (A start pending finds its check stale
  // at the gate and reads the file again.)
  if (auto* reading = std::get_if<next::Reading>(&next_)) reading->stale = true;
}

// ---- The next build ----

bool FlashRunner::ChecksFile() const {
  return parts_.board != nullptr && parts_.hex_reader != nullptr && parts_.board->TemplateUses(Placeholder::kHex) &&
         !parts_.hex_path().empty();
}

void FlashRunner::Read(next::Reading reading) {
  if (!ChecksFile()) {
    SetNext(next::None{});
    return Decide(reading, std::nullopt);
  }
  reading.id = next_read_id_++;
  reading.stale = false;
  SetNext(reading);
  parts_.hex_reader->Read(reading.id, parts_.hex_path());  // may answer from inside
}

void FlashRunner::OnHexRead(std::uint32_t id, const std::optional<std::string>& bytes) {
  const auto* reading = std::get_if<next::Reading>(&next_);
  if (reading == nullptr || reading->id != id) return;
  const next::Reading taken = *reading;
  // Rewritten while it was read: the rebuilt file is read again, and its verdict decides.
  if (taken.stale) return Read(taken);
  SetNext(next::None{});
  Decide(taken, bytes);
}

void FlashRunner::OnHexPathChanged() {
  ++renames_;
  if (std::holds_alternative<next::None>(next_)) return;
  // What was on its way was for the file named before: nothing of it is flashed or said. Where
  // no avrdude writes, "Прошиваю ..." may show for it, and gives way.
  SetNext(next::None{});
  if (Running() != nullptr) return;
  if (std::holds_alternative<held::Done>(held_)) SetHeld(held::None{});  // said already
  parts_.status.ShowStatus(StatusIndex::kNoChanges);
}

CheckedFile FlashRunner::Check(const std::optional<std::string>& bytes) const {
  CheckedFile file;
  file.checked = ChecksFile();
  file.twin = TwinOfBoard();
  file.board = parts_.board != nullptr ? parts_.board->board() : -1;
  file.room = RoomOf(file.board);
  file.path = parts_.hex_path();
  file.rewrites = rewrites_;
  file.renames = renames_;
  if (!bytes) return file;  // not read, or unreadable: avrdude says why
  file.verdict = CheckHex(*bytes, file.room);
  if (file.twin >= 0) file.twin_verdict = CheckHex(*bytes, RoomOf(file.twin));
  if (file.verdict->kind == HexVerdict::Kind::kFits) {
    file.size = file.verdict->size;
  } else if (file.verdict->kind == HexVerdict::Kind::kTooLarge && file.twin_verdict &&
             file.twin_verdict->kind == HexVerdict::Kind::kFits) {
    // Only a board at the twin's speed can hold it: that speed alone is tried.
    file.twin_only = true;
    file.size = file.twin_verdict->size;
  }
  return file;
}

void FlashRunner::Decide(const next::Reading& reading, const std::optional<std::string>& bytes) {
  const CheckedFile file = Check(bytes);
  // A retry whose board or line no longer has that twin is a first attempt at what is named now.
  const bool retry = reading.then == next::Then::kRetry && reading.twin == file.twin;
  if (const std::optional<HexVerdict>& verdict = file.verdict) {
    if (verdict->kind == HexVerdict::Kind::kUnfinished && reading.trigger == FlashTrigger::kAuto) {
      // Still being written: its next rewrite decides. An avrdude held wrote an older build.
      if (LaunchedRun* run = Running()) return void(run->rewritten = true);
      if (auto* done = std::get_if<held::Done>(&held_)) return void(done->rewritten = true);
      if (reading.before == next::Before::kFailed) return;  // that failure stays shown
      return parts_.status.ShowStatus(StatusIndex::kChanged);
    }
    // The twin's retry weighs the file against the twin's room at the gate.
    if (!retry && verdict->kind != HexVerdict::Kind::kFits && !file.twin_only)
      return Refuse(HexFailureText(*verdict, file.room, texts_), reading.before);
  }
  FlashStart start{file, reading.hidden, reading.trigger, retry ? file.twin : -1, -1};
  if (reading.then == next::Then::kBegin) return Begin(std::move(start));
  Launch(std::move(start), retry);
}

void FlashRunner::Begin(FlashStart start) {
  // The run held so far ends here, in either mode: two avrdudes cannot share the board's port,
  // and nothing it reports from now on is this run's.
  if (held_run()) parts_.launcher.StopHidden();
  SetHeld(held::None{});
  if (board_noted_) {
    board_noted_ = false;
    parts_.status.SetNote(StatusNote::kBoard, {});
  }
  parts_.status.ShowStatus(StatusIndex::kFlashing);
  SetNext(next::StartPending{std::move(start)});
}

void FlashRunner::Refuse(std::string reason, next::Before before) {
  if (Running() != nullptr) {
    // That avrdude read its build before this one was made: it writes it to the end.
    return SetNext(next::Refused{std::move(reason)});
  }
  SetNext(next::None{});
  if (std::holds_alternative<held::Stalled>(held_)) {
    parts_.launcher.StopHidden();
    SetHeld(held::None{});
    return ShowRefusal(reason, next::Before::kNotWritten);
  }
  SetHeld(held::None{});  // "Готово." gives way
  ShowRefusal(reason, before);
}

void FlashRunner::ShowRefusal(std::string_view reason, next::Before before) {
  if (before == next::Before::kNone || before == next::Before::kRunning) return parts_.status.ShowFailure(reason);
  parts_.status.ShowFailure(std::string(reason) + "\n" +
                            std::string(texts_[before == next::Before::kWritten ? TextId::kOlderBuildWritten
                                                                                : TextId::kOlderBuildNotWritten]));
}

void FlashRunner::OnStartTimeOver() {
  auto* pending = std::get_if<next::StartPending>(&next_);
  if (pending == nullptr) return;
  FlashStart start = std::move(pending->start);
  SetNext(next::None{});
  Launch(std::move(start), false);
}

// ---- The gate: every avrdude start ----

std::optional<std::string> FlashRunner::UnfitReason() const {
  // A line that takes the baud rate, with no board selected (a name this version does not
  // know), would give avrdude an empty -b.
  if (parts_.board != nullptr && parts_.board->TemplateUses(Placeholder::kBaud) &&
      BoardAt(parts_.board->board()) == nullptr)
    return std::string(texts_[TextId::kNoBoard]);
  if (!parts_.missing_port || (parts_.board != nullptr && !parts_.board->TemplateUses(Placeholder::kPort))) return std::nullopt;
  const std::string port = parts_.missing_port();
  if (port.empty()) return std::nullopt;
  return FlashReasons::MissingPort(texts_, port);
}

bool FlashRunner::IsFresh(const CheckedFile& file) const {
  if (!ChecksFile()) return true;  // nothing to check
  return file.checked && file.path == parts_.hex_path() && file.board == parts_.board->board() &&
         file.twin == TwinOfBoard() && file.rewrites == rewrites_ && file.renames == renames_;
}

std::optional<std::string> FlashRunner::Readable(const std::string& line, std::string& failure) const {
  const std::optional<std::string> ansi = ParametersForAnsi(line, parts_.hex_path(), parts_.ansi);
  if (!ansi) {
    failure = texts_[TextId::kUnreadablePath];
    return std::nullopt;
  }
  return WithConfigPath(*ansi, parts_.ansi);
}

void FlashRunner::Launch(FlashStart start, bool retry) {
  // The port may have gone while the run waited to start, or while the first attempt ran.
  if (const std::optional<std::string> missing = UnfitReason()) return Ended(Failed(*missing));
  if (!IsFresh(start.file)) return ReadAgain(start, retry);
  if (retry && start.file.twin_verdict && start.file.twin_verdict->kind != HexVerdict::Kind::kFits)
    return Ended(TwinRefusal(start.file));
  if (!retry) {
    // The check weighed the file against the twin of the board named now.
    start.speed = start.file.twin_only ? start.file.twin : -1;
    start.twin = start.speed < 0 ? start.file.twin : -1;
  }
  std::string failure;
  const std::optional<std::string> line =
      Readable(start.speed >= 0 ? parts_.board->LineAtBaud(BoardAt(start.speed)->baud) : parts_.parameters(), failure);
  if (!line) return Ended(Failed(failure));
  RecordStart(start, *line, !retry);
  if (!start.hidden) {
    const AvrdudeExit exit = parts_.launcher.RunConsole(*line);
    if (exit.start_error) return Ended(Failed(*exit.start_error));
    if (exit.exit_code != 0) return Ended(Failed(FlashReasons::ExitCode(texts_, exit.exit_code)));
    SetHeld(held::Done{});
    return Ended(Succeeded(start));
  }
  const std::uint32_t id = next_run_id_++;
  if (std::optional<std::string> error = parts_.launcher.StartHidden(id, *line)) {
    whole_output_ += *error;
    return Ended(Failed(*error));
  }
  LaunchedRun run{id, std::move(start), false};
  if (run.start.speed >= 0) return SetHeld(held::AtTwinSpeed{std::move(run)});
  SetHeld(held::FirstAttempt{std::move(run)});
}

void FlashRunner::ReadAgain(const FlashStart& start, bool retry) {
  if (auto* reading = std::get_if<next::Reading>(&next_)) {
    // A newer start's read is on its way, and its verdict decides what follows; the attempt
    // ended for this one wrote nothing.
    if (reading->before == next::Before::kRunning) reading->before = next::Before::kNotWritten;
    return;
  }
  if (std::holds_alternative<next::Refused>(next_)) return Ended(Failed({}));
  Read(next::Reading{0, start.trigger, start.hidden, retry ? next::Then::kRetry : next::Then::kLaunch, start.speed,
                     next::Before::kNone, false});
}

void FlashRunner::RecordStart(const FlashStart& start, const std::string& line, bool first) {
  if (first) {
    whole_output_.clear();
    version_at_ = std::string::npos;
    if (const std::optional<std::string> program = parts_.ansi.AvrdudeProgram()) {
      whole_output_ = *program + "\r\n";
      version_at_ = program->size();
    }
  }
  // What the line names, as the tool chose it: the file, the port and the speed.
  const RunBoard* board = parts_.board;
  const auto uses = [board](Placeholder p) { return board == nullptr || board->TemplateUses(p); };
  if (uses(Placeholder::kHex) && !parts_.hex_path().empty())
    whole_output_ += texts_.Format(TextId::kStartFile, {parts_.hex_path()}) + "\r\n";
  if (uses(Placeholder::kPort) && parts_.port && !parts_.port().empty())
    whole_output_ += texts_.Format(TextId::kStartPort, {parts_.port()}) + "\r\n";
  const Board* speed = BoardAt(start.speed >= 0 ? start.speed : board != nullptr ? board->board() : -1);
  if (uses(Placeholder::kBaud) && speed != nullptr) whole_output_ += texts_.Format(TextId::kStartSpeed, {speed->baud}) + "\r\n";
  whole_output_ += "avrdude.exe " + line + "\r\n";
}

// ---- The held avrdude ----

void FlashRunner::OnHiddenProgress(std::uint32_t run_id, const FlashProgress& progress) {
  // A run no longer held, or one already given up, shows nothing.
  LaunchedRun* run = Running();
  if (run == nullptr || run->id != run_id) return;
  parts_.status.ShowProgress(progress);
  if (progress.phase == FlashPhase::kNone) return;
  SetHeld(held::Writing{*run});  // the board has answered; the stall counts from here
}

void FlashRunner::OnHiddenNoAnswer(std::uint32_t run_id, const std::string& output) {
  auto* first = std::get_if<held::FirstAttempt>(&held_);
  // The twin is tried once, and only while the board and the line still have it.
  if (first == nullptr || first->run.id != run_id || first->run.start.twin < 0 ||
      first->run.start.twin != TwinOfBoard())
    return;
  const int twin = std::exchange(first->run.start.twin, -1);
  // The report was posted; avrdude kept trying meanwhile and may have reached the board.
  if (parts_.launcher.HiddenAnswered()) return;
  FlashStart start = first->run.start;
  whole_output_ += output + "\r\n";
  parts_.launcher.StopHidden();
  SetHeld(held::None{});
  start.speed = twin;
  Launch(std::move(start), true);
}

void FlashRunner::OnStalled() {
  auto* writing = std::get_if<held::Writing>(&held_);
  if (writing == nullptr) return;
  // The board answered at this speed before it went silent.
  const Outcome outcome =
      Failed(std::string(texts_[TextId::kStalled]) + "\n" + std::string(texts_[TextId::kWholeOutput]),
             writing->run.start.speed);
  if (!std::holds_alternative<next::None>(next_)) {
    // A verdict on the next build is on its way or has refused it: that avrdude's last words
    // are not waited for.
    parts_.launcher.StopHidden();
    SetHeld(held::None{});
    return Ended(outcome);
  }
  // Shown now, whether or not avrdude's end is ever reported; its words still come to the
  // whole output.
  SetHeld(held::Stalled{writing->run.id});
  Ended(outcome);
  parts_.launcher.EndHidden();
}

void FlashRunner::OnHiddenExit(std::uint32_t run_id, const AvrdudeExit& exit) {
  const LaunchedRun* run = Running();
  const auto* stalled = std::get_if<held::Stalled>(&held_);
  if ((run == nullptr || run->id != run_id) && (stalled == nullptr || stalled->id != run_id)) return;
  whole_output_ += exit.output;
  const std::string_view version = AvrdudeVersion(whole_output_);
  if (!version.empty() && version_at_ != std::string::npos)
    whole_output_.insert(version_at_, texts_.Format(TextId::kAvrdudeVersion, {version}));
  version_at_ = std::string::npos;
  if (stalled != nullptr) return SetHeld(held::None{});  // its failure shows already
  const LaunchedRun ended = *run;
  const bool wrote = std::holds_alternative<held::Writing>(held_);
  if (exit.exit_code == 0) {
    SetHeld(held::Done{ended.rewritten});
    return Ended(Succeeded(ended.start));
  }
  SetHeld(held::None{});
  // A board that answered at the twin's speed is the twin, whatever failed after.
  Ended(Failed(FailureOf(ended, wrote, exit), exit.answered ? ended.start.speed : -1));
}

std::string FlashRunner::FailureOf(const LaunchedRun& run, bool wrote, const AvrdudeExit& exit) const {
  std::string reason =
      exit.reason.empty() ? FlashReasons::ExitCode(texts_, exit.exit_code) : ExplainReason(exit.reason, texts_);
  // An avrdude that gives up by itself (8.x) when the board went silent in the write.
  if (wrote && AdviceFor(exit.reason) == kFailureAdvice[kNoAnswerAdvice].advice)
    reason = std::string(texts_[TextId::kStalled]) + "\n" + exit.reason;
  if (run.start.speed >= 0 && !exit.answered) {
    const Board* tried = BoardAt(run.start.speed);
    reason += "\n" + (run.start.file.twin_only
                          ? FlashReasons::TwinOnlyUnanswered(texts_, *BoardAt(tried->twin), *tried)
                          : FlashReasons::BothSpeeds(texts_, BoardAt(tried->twin)->baud, tried->baud));
  }
  return reason + "\n" + std::string(texts_[TextId::kWholeOutput]);
}

FlashRunner::Outcome FlashRunner::Succeeded(const FlashStart& start) const {
  // What the file takes of the room of the board that answered.
  std::string detail;
  if (start.file.size)
    detail = SizeText(*start.file.size, start.speed >= 0 ? RoomOf(start.speed) : start.file.room, texts_);
  return {true, {}, start.speed, std::move(detail)};
}

FlashRunner::Outcome FlashRunner::TwinRefusal(const CheckedFile& file) const {
  // A file that is no good at all is refused for itself.
  const HexVerdict& own = *file.verdict;
  if (own.kind != HexVerdict::Kind::kFits && own.kind != HexVerdict::Kind::kTooLarge)
    return Failed(HexFailureText(own, file.room, texts_));
  const Board& twin = *BoardAt(file.twin);
  return Failed(FlashReasons::TwinCannotHold(texts_, *BoardAt(twin.twin), twin) + "\n" +
                HexFailureText(*file.twin_verdict, RoomOf(file.twin), texts_) + "\n" +
                std::string(texts_[TextId::kWholeOutput]));
}

void FlashRunner::Ended(const Outcome& outcome) {
  if (auto* refused = std::get_if<next::Refused>(&next_)) {
    const std::string reason = std::move(refused->reason);
    SetNext(next::None{});
    SetHeld(held::None{});  // the refusal shows instead of "Готово."
    ShowRefusal(reason, outcome.written ? next::Before::kWritten : next::Before::kNotWritten);
  } else {
    if (auto* reading = std::get_if<next::Reading>(&next_); reading != nullptr && reading->before == next::Before::kRunning)
      reading->before = outcome.written           ? next::Before::kWritten
                        : outcome.failure.empty() ? next::Before::kNotWritten
                                                  : next::Before::kFailed;
    if (outcome.written) {
      parts_.status.ShowStatus(StatusIndex::kDone);
      if (!outcome.detail.empty()) parts_.status.ShowDetail(outcome.detail);
    } else if (!outcome.failure.empty()) {
      parts_.status.ShowFailure(outcome.failure);
    }
  }
  // The run's outcome decides the board: one that answered at the twin's speed is the twin.
  if (outcome.keep_twin >= 0) {
    parts_.board->Choose(outcome.keep_twin);
    board_noted_ = true;
    parts_.status.SetNote(StatusNote::kBoard, FlashReasons::TwinChosen(texts_, *BoardAt(outcome.keep_twin)));
  }
}

void FlashRunner::OnDoneTimeOver() {
  const auto* done = std::get_if<held::Done>(&held_);
  if (done == nullptr) return;
  const bool rewritten = done->rewritten;
  SetHeld(held::None{});
  if (rewritten) return parts_.status.ShowStatus(StatusIndex::kChanged);
  // With the next build's bytes on their way, its verdict says what comes next.
  if (std::holds_alternative<next::None>(next_)) parts_.status.ShowStatus(StatusIndex::kNoChanges);
}

}  // namespace tamrik
