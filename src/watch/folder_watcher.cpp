#include "watch/folder_watcher.h"

#include "watch/hex_path.h"

namespace tamrik {

std::string WatchNote(const std::string& folder, const WatchLoss& loss, const Texts& texts) {
  if (loss.kind == WatchLossKind::kMissing) return texts.Format(TextId::kWatchNoFolder, {folder});
  return texts.Format(TextId::kWatchLost, {loss.text.empty() ? folder : folder + " (" + loss.text + ")"});
}

FolderWatcher::FolderWatcher(Parts parts, Texts texts)
    : parts_(std::move(parts)),
      texts_(texts),
      retry_timer_(parts_.timers.CreateTimer(FolderWatcherTimings::kRetryMs, [this] { Retry(); })),
      typing_pause_(parts_.timers.CreateTimer(FolderWatcherTimings::kTypingPauseMs, [this] { TakePendingPath(); })) {}

namespace {
// The folder part as the watch takes it: every "/" made "\", ending in "\".
std::string WatchFolderOf(std::string_view path) {
  std::string folder = FolderPart(path);
  for (char& c : folder)
    if (c == '/') c = '\\';
  if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
  return folder;
}
}  // namespace

std::string FolderWatcher::FoldedFile(std::string_view path) const {
  return parts_.path_case.Folded(WatchFolderOf(path) + NamePart(path));
}

bool FolderWatcher::NamesAnotherFile(std::string_view path) {
  std::string file = FoldedFile(path);
  if (file == told_file_) return false;
  told_file_ = std::move(file);
  return true;
}

void FolderWatcher::TakeTypedPath(std::string_view path) {
  if (NamesAnotherFile(path) && parts_.on_other_file) parts_.on_other_file();
  Stop();
  typed_path_ = std::string(path);
  typing_pause_->Stop();
  typing_pause_->Start();
}

void FolderWatcher::TakePendingPath() {
  if (!typed_path_) return;
  const std::string path = std::move(*typed_path_);
  TakePath(path);
}

void FolderWatcher::TakePath(std::string_view path) {
  typed_path_.reset();
  typing_pause_->Stop();
  const bool other_file = NamesAnotherFile(path);
  hex_name_ = NamePart(path);
  folded_hex_name_ = parts_.path_case.Folded(hex_name_);
  folded_short_name_.clear();
  Stop();
  watch_folder_ = WatchFolderOf(path);
  last_stamp_.reset();
  unseen_ = false;
  rearmed_after_read_failure_ = false;
  SetNote({});
  Arm();
  if (other_file && parts_.on_other_file) parts_.on_other_file();
}

void FolderWatcher::Stop() {
  retry_timer_->Stop();
  if (state_ == State::kIdle) return;
  state_ = State::kIdle;
  parts_.changes.Stop();
}

void FolderWatcher::Arm() {
  state_ = State::kArming;
  parts_.changes.Restart(++watch_id_, watch_folder_, hex_name_);
}

void FolderWatcher::Wait() {
  state_ = State::kWaiting;
  parts_.changes.WaitFor(++watch_id_, watch_folder_);
}

void FolderWatcher::Retry() {
  if (state_ == State::kRetrying) Arm();
}

void FolderWatcher::SetNote(std::string text) {
  if (note_ == text) return;
  note_ = std::move(text);
  if (parts_.show_note) parts_.show_note(note_);
}

bool FolderWatcher::IsRewrite(const ChangeRecord& record) const {
  switch (static_cast<ChangeAction>(record.action)) {
    case ChangeAction::kModified:
    case ChangeAction::kAdded:
    case ChangeAction::kRenamedNewName:
      // The record names a file of the watched folder itself, by the name it was given or by
      // its short name, in the case the file system compares names in.
      if (hex_name_.empty()) return false;
      {
        const std::string name = parts_.path_case.Folded(record.name);
        return name == folded_hex_name_ || (!folded_short_name_.empty() && name == folded_short_name_);
      }
    default:
      return false;  // removals and the old name of a rename; 0 from an all-zero buffer
  }
}

void FolderWatcher::Rewritten(std::optional<std::uint64_t> stamp) {
  last_stamp_ = stamp;
  parts_.on_hex_rewritten();
}

void FolderWatcher::OnArmed(std::uint32_t watch_id, std::optional<std::uint64_t> stamp, std::string_view short_name) {
  if (!Current(watch_id) || state_ != State::kArming) return;
  folded_short_name_ = parts_.path_case.Folded(short_name);
  state_ = State::kWatching;
  SetNote({});
  // Back after a time unwatched: a file that came or changed meanwhile was written unseen.
  const bool unseen_change = unseen_ && stamp && stamp != last_stamp_;
  unseen_ = false;
  if (unseen_change) return Rewritten(stamp);
  last_stamp_ = stamp;
}

void FolderWatcher::OnBatch(std::uint32_t watch_id, std::span<const std::uint8_t> batch,
                            std::optional<std::uint64_t> stamp, std::string_view short_name) {
  if (!Current(watch_id) || state_ != State::kWatching) return;
  folded_short_name_ = parts_.path_case.Folded(short_name);
  rearmed_after_read_failure_ = false;
  if (batch.empty()) {
    // The system dropped this batch's records: what the file's stamp says stands in for them.
    if (stamp && stamp != last_stamp_) Rewritten(stamp);
    return;
  }
  WalkChangeRecords(batch, [&](const ChangeRecord& record) {
    if (IsRewrite(record)) Rewritten(stamp);
    return Current(watch_id) && state_ == State::kWatching;  // a stop or a new path ends the walk
  });
}

void FolderWatcher::OnLost(std::uint32_t watch_id, const WatchLoss& loss) {
  if (!Current(watch_id) || (state_ != State::kArming && state_ != State::kWatching)) return;
  unseen_ = true;
  if (loss.kind == WatchLossKind::kReadFailed && !rearmed_after_read_failure_) {
    rearmed_after_read_failure_ = true;  // once at once; a folder that keeps failing waits for the timer
    return Arm();
  }
  rearmed_after_read_failure_ = false;
  SetNote(WatchNote(watch_folder_, loss, texts_));
  if (loss.kind == WatchLossKind::kMissing) return Wait();
  state_ = State::kRetrying;
  parts_.changes.Stop();
  retry_timer_->Start();
}

void FolderWatcher::OnFolderStirred(std::uint32_t watch_id) {
  if (!Current(watch_id) || state_ != State::kWaiting) return;
  Arm();
}

void FolderWatcher::OnWaitFailed(std::uint32_t watch_id) {
  if (!Current(watch_id) || state_ != State::kWaiting) return;
  state_ = State::kRetrying;
  parts_.changes.Stop();
  retry_timer_->Start();
}

}  // namespace tamrik
