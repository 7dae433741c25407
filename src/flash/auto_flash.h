// Auto-flash: the HEX file's folder is watched all the time; a rewrite of the file shows
// "Прошивка изменилась!" and starts a 2000 ms delay, at whose end a flash run starts when
// the tool is in auto-flash mode.
//
// A rewrite is any record for the HEX file's exact name (letter case counts) that says the
// file was written, created, or renamed into place: build tools that write the file anew, or
// write a temporary file and rename it over the old one, rebuild the firmware as surely as
// one that writes into it. A batch that the system dropped because its buffer overflowed
// arrives empty; then the file's last-write time tells whether it changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/data.h"
#include "core/timer.h"
#include "flash/flash_run.h"
#include "flash/mode_toggle.h"
#include "settings/settings_store.h"

namespace tamrik {

// The HEX path as the tool applies it (to the watch and to avrdude's line): the text without
// its blanks at both ends and without one pair of double quotes around it (as Explorer's
// "Copy as path" gives it), then without the blanks that were inside the quotes.
std::string CleanHexPath(std::string_view text);

// The separator is the last "\" or "/" of the text, whichever comes last. The folder part is
// the text up to and including it ("\" alone when there is none; empty for an empty text);
// the name part is the text after it (the whole text when there is none).
std::string FolderPart(std::string_view path);
std::string NamePart(std::string_view path);

// The system's action codes of a change record.
enum class ChangeAction : std::uint32_t {
  kAdded = 1,
  kRemoved = 2,
  kModified = 3,
  kRenamedOldName = 4,
  kRenamedNewName = 5,
};

struct ChangeRecord {
  std::uint32_t action = 0;
  std::string name;  // UTF-8, characters of code 32 or less removed at both ends
};

// Walks the system's chain of change records (each: offset of the next record, action code,
// name length in bytes, the UTF-16 name) in order. The walk ends after a record whose
// next-record offset is 0, at a record that would reach past the end of the batch, or when
// visit returns false.
void WalkChangeRecords(std::span<const std::uint8_t> batch, const std::function<bool(const ChangeRecord&)>& visit);

// Why a folder is not being watched.
enum class WatchLossKind {
  kMissing,     // the folder or one above it does not exist, is a file, or was deleted
  kReadFailed,  // the folder is there but a read of the armed watch failed or was aborted
  kOther,       // the folder cannot be opened or watched (no access, a share that does not answer)
};

struct WatchLoss {
  WatchLossKind kind = WatchLossKind::kOther;
  std::string text;  // the system's words for it, or empty
};

// The system's watch of one folder. Each course runs on a worker of its own and reports to
// FolderWatcher on the window thread with the id it was started with; starting one ends the
// one before. Returns at once: the folder is opened by the worker.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // Watches the folder (which ends in "\") for changes of its files: OnArmed with the stamp
  // of folder + file once the watch is in place, then OnBatch for each batch, or OnLost.
  virtual void Restart(std::uint32_t watch_id, const std::string& folder, const std::string& file) = 0;
  // Waits for the missing folder: watches the nearest existing folder above it for folders
  // made, removed or renamed in it, and reports OnFolderStirred when one is (or when the
  // folder, or a deeper one above it, exists by the time the wait is in place), or
  // OnWaitFailed when no folder above it can be watched.
  virtual void WaitFor(std::uint32_t watch_id, const std::string& folder) = 0;
  // Ends the active course, if any; never waits on the window thread, nor without a bound.
  virtual void Stop() = 0;
};

struct FolderWatchTimings {
  // Between tries where no notification can tell when the folder is back (no folder above it
  // can be watched: a drive or share that is gone; a folder that cannot be opened).
  static constexpr std::uint32_t kRetryMs = 3000;
};

// The line the status tooltip adds while the HEX file's folder is not watched.
std::string WatchNote(const std::string& folder, const WatchLoss& loss);

// Follows the HEX file through its folder's watch: a rewrite of the file (any record for its
// exact name, letter case counting, that says it was written, created or renamed into place)
// calls on_hex_rewritten. When the folder is missing or lost (deleted by a clean build, not
// made yet, on a drive that is gone), the watcher waits for it and watches it again once it
// is back; a HEX file found there that differs from the one last seen counts as a rewrite.
// While the folder is not watched, the note says so and why.
class FolderWatcher {
 public:
  enum class State { kIdle, kArming, kWatching, kWaiting, kRetrying };

  struct Parts {
    FolderWatch& watch;
    TimerFactory& timers;
    std::function<void()> on_hex_rewritten;
    std::function<void(std::string_view)> show_note;  // empty: the note goes
  };
  explicit FolderWatcher(Parts parts);
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Takes an applied HEX path: its folder part and its name, then the watch restarts on that
  // folder ("\" appended unless it ends in one, every "/" made "\"; an empty folder part is
  // the current drive's root).
  void TakePath(std::string_view path);
  // Reports of the watch, on the window thread; those of a course no longer active are dropped.
  // The stamp is the HEX file's last-write time as the worker read it (none when missing).
  void OnArmed(std::uint32_t watch_id, std::optional<std::uint64_t> stamp);
  // A batch: the system's records, or empty when the system dropped them (then the stamp
  // tells whether the file changed).
  void OnBatch(std::uint32_t watch_id, std::span<const std::uint8_t> batch, std::optional<std::uint64_t> stamp);
  void OnLost(std::uint32_t watch_id, const WatchLoss& loss);
  void OnFolderStirred(std::uint32_t watch_id);
  void OnWaitFailed(std::uint32_t watch_id);
  void Stop();

  State state() const { return state_; }
  const std::string& watch_folder() const { return watch_folder_; }
  const std::string& hex_name() const { return hex_name_; }
  std::uint32_t watch_id() const { return watch_id_; }
  const std::string& note() const { return note_; }

 private:
  bool IsRewrite(const ChangeRecord& record) const;
  void Rewritten(std::optional<std::uint64_t> stamp);
  bool Current(std::uint32_t watch_id) const { return state_ != State::kIdle && watch_id == watch_id_; }
  void Arm();
  void Wait();
  void Retry();
  void SetNote(std::string text);

  Parts parts_;
  std::unique_ptr<OneShotTimer> retry_timer_;
  State state_ = State::kIdle;
  std::string watch_folder_;
  std::string hex_name_;
  std::uint32_t watch_id_ = 0;
  // The HEX file's stamp when last seen; none while it was missing.
  std::optional<std::uint64_t> last_stamp_;
  // The folder was not watched for a while since the path was taken: the file may have come
  // or changed unseen.
  bool unseen_ = false;
  // A read failed and the watch was re-armed at once; a second failure before any batch
  // waits for the retry timer instead, so a folder whose reads always fail costs no loop.
  bool rearmed_after_read_failure_ = false;
  std::string note_;
};

struct AutoFlashTimings {
  static constexpr std::uint32_t kChangeDelayMs = 2000;
};

// The mode pair (AutoFlashButton: auto-flash, FlashButton: manual) and the change delay.
class AutoFlash {
 public:
  struct Parts {
    TimerFactory& timers;
    SettingsStore& store;
    FlashStatusSink& status;
    std::function<void()> start_flash_run;
    std::function<void(bool)> show_auto_flash_button;
    std::function<void(bool)> show_flash_button;
  };
  explicit AutoFlash(Parts parts);

  // AutoFlashButton is shown for any value other than 0; ManualState becomes value XOR 1;
  // FlashButton is shown when ManualState is not 0.
  void ApplyAutoMode(const TData& value);
  // A click on a mode button: the value is written to the auto setting, then applied
  // (AutoFlashButton: 0, FlashButton: 1).
  void PickAutoMode(std::int32_t value);
  // The HEX file was rewritten: "Прошивка изменилась!", and the change delay starts unless it
  // runs already (later rewrites neither restart nor extend it).
  void OnHexRewritten();

  // 0 in auto-flash mode; read when the change delay ends.
  std::int32_t manual_state() const { return mode_.state(); }
  bool delay_running() const { return change_delay_->IsRunning(); }

 private:
  void OnChangeDelayOver();

  Parts parts_;
  ModeToggle mode_;
  std::unique_ptr<OneShotTimer> change_delay_;
};

}  // namespace tamrik
