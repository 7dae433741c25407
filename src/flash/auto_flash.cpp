#include "flash/auto_flash.h"

#include <cstring>

#include "core/ascii.h"
#include "core/utf16.h"
#include "settings/settings.h"

namespace tamrik {
namespace {

char SeparatorOf(std::string_view path) { return path.find('/') != std::string_view::npos ? '/' : '\\'; }

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The record's fixed head: next-record offset, action, name length.
constexpr std::size_t kRecordHead = 12;

}  // namespace

std::string FolderPart(std::string_view path) {
  if (path.empty()) return {};
  const char sep = SeparatorOf(path);
  const std::size_t at = path.rfind(sep);
  if (at == std::string_view::npos) return std::string(1, sep);
  return std::string(path.substr(0, at + 1));
}

std::string NamePart(std::string_view path) {
  const std::size_t at = path.rfind(SeparatorOf(path));
  if (at == std::string_view::npos) return std::string(path);
  return std::string(path.substr(at + 1));
}

void WalkChangeRecords(std::span<const std::uint8_t> batch, const std::function<bool(const ChangeRecord&)>& visit) {
  std::size_t at = 0;
  while (at + kRecordHead <= batch.size()) {
    const std::uint32_t next = ReadU32(batch, at);
    const std::uint32_t action = ReadU32(batch, at + 4);
    const std::uint32_t length = ReadU32(batch, at + 8);
    if (length > batch.size() - at - kRecordHead) return;  // a record that does not fit: nothing more to trust
    ChangeRecord record{action, std::string(TrimBlanks(Utf16LeToUtf8(batch.subspan(at + kRecordHead, length))))};
    if (!visit(record)) return;
    if (next == 0) return;
    at += next;
  }
}

void FolderWatcher::TakePath(std::string_view path) {
  const std::string folder = FolderPart(path);
  hex_name_ = NamePart(path);
  Stop();
  watch_folder_ = folder;
  if (watch_folder_.empty() || watch_folder_.back() != '\\') watch_folder_.push_back('\\');
  last_stamp_ = HexStamp();
  last_failure_.clear();
  watching_ = true;
  watch_.Restart(++watch_id_, watch_folder_);
}

void FolderWatcher::Stop() {
  if (!watching_) return;
  watching_ = false;
  watch_.Stop();
}

std::optional<std::uint64_t> FolderWatcher::HexStamp() const {
  if (hex_name_.empty()) return std::nullopt;
  return stamps_.LastWriteTime(watch_folder_ + hex_name_);
}

bool FolderWatcher::IsRewrite(const ChangeRecord& record) const {
  switch (static_cast<ChangeAction>(record.action)) {
    case ChangeAction::kModified:
    case ChangeAction::kAdded:
    case ChangeAction::kRenamedNewName:
      // The record names a file of the watched folder itself: compared with the HEX file's
      // name directly, byte for byte, so a folder typed with "/" matches as one typed with "\".
      return !hex_name_.empty() && record.name == hex_name_;
    default:
      return false;  // removals and the old name of a rename; 0 from an all-zero buffer
  }
}

void FolderWatcher::OnRewrite() {
  last_stamp_ = HexStamp();
  on_hex_rewritten_();
}

void FolderWatcher::OnBatch(std::uint32_t watch_id, std::span<const std::uint8_t> batch) {
  if (!watching_ || watch_id != watch_id_) return;
  if (batch.empty()) {
    // The system dropped this batch's records: what the file's stamp says stands in for them.
    const std::optional<std::uint64_t> stamp = HexStamp();
    if (stamp && stamp != last_stamp_) OnRewrite();
    return;
  }
  WalkChangeRecords(batch, [&](const ChangeRecord& record) {
    if (IsRewrite(record)) OnRewrite();
    return watching_ && watch_id == watch_id_;  // a stop or a new path during the handling ends the walk
  });
}

void FolderWatcher::OnWatchFailed(std::uint32_t watch_id, std::string message) {
  if (watch_id != watch_id_) return;
  last_failure_ = std::move(message);
}

AutoFlash::AutoFlash(Parts parts)
    : parts_(std::move(parts)),
      mode_(parts_.show_auto_flash_button, parts_.show_flash_button),
      change_delay_(parts_.timers.CreateTimer(AutoFlashTimings::kChangeDelayMs, [this] { OnChangeDelayOver(); })) {}

void AutoFlash::ApplyAutoMode(const TData& value) { mode_.Apply(value); }

void AutoFlash::PickAutoMode(std::int32_t value) {
  WriteSetting(parts_.store, kAutoSetting, TData(value));
  ApplyAutoMode(TData(value));
}

void AutoFlash::OnHexRewritten() {
  parts_.status.ShowStatus(FlashStatus::kChanged);
  change_delay_->Start();  // a running delay keeps its time
}

void AutoFlash::OnChangeDelayOver() {
  // The mode in force now counts, not the one when the rewrite was seen.
  if (mode_.state() == 0) parts_.start_flash_run();
}

}  // namespace tamrik
