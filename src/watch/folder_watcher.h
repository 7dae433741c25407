// The HEX file's folder, watched all the time: a rewrite of the file (any record for its name
// that says the file was written, created, or renamed into place) is reported. Build tools that
// write the file anew, or write a temporary file and rename it over the old one, rebuild the
// firmware as surely as one that writes into it. A batch that the system dropped because its
// buffer overflowed arrives empty; then the file's last-write time tells whether it changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/path_case.h"
#include "core/texts.h"
#include "core/timer.h"
#include "watch/change_records.h"

namespace tamrik {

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

// The system's notices of changes in one folder (the port FolderWatcher drives). Each course
// runs on a worker of its own and reports to FolderWatcher on the window thread with the id it
// was started with; starting one ends the one before. Returns at once: the folder is opened
// by the worker.
class DirectoryChanges {
 public:
  virtual ~DirectoryChanges() = default;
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

struct FolderWatcherTimings {
  // Between tries where no notification can tell when the folder is back (no folder above it
  // can be watched: a drive or share that is gone; a folder that cannot be opened).
  static constexpr std::uint32_t kRetryMs = 3000;
  // A path typed key by key is watched once the typing has paused this long: every partial
  // path (a server name still being typed) would otherwise start a watch of its own.
  static constexpr std::uint32_t kTypingPauseMs = 700;
};

// The line the status tooltip adds while the HEX file's folder is not watched.
std::string WatchNote(const std::string& folder, const WatchLoss& loss, const Texts& texts);

// Follows the HEX file through its folder's watch: a rewrite of the file (any record for its
// name, or its short name, in any letter case, that says it was written, created or renamed
// into place)
// calls on_hex_rewritten. When the folder is missing or lost (deleted by a clean build, not
// made yet, on a drive that is gone), the watcher waits for it and watches it again once it
// is back; a HEX file found there that differs from the one last seen counts as a rewrite.
// While the folder is not watched, the note says so and why.
class FolderWatcher {
 public:
  enum class State { kIdle, kArming, kWatching, kWaiting, kRetrying };

  struct Parts {
    DirectoryChanges& changes;
    TimerFactory& timers;
    const PathCase& path_case;
    std::function<void()> on_hex_rewritten;
    std::function<void(std::string_view)> show_note;  // empty: the note goes
    // A path taken names another file than the one before (not the same file in other
    // words: another letter case, other separators).
    std::function<void()> on_other_file;
  };
  FolderWatcher(Parts parts, Texts texts);
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Takes an applied HEX path: its folder part and its name, then the watch restarts on that
  // folder ("\" appended unless it ends in one, every "/" made "\"; an empty folder part is
  // the current drive's root).
  void TakePath(std::string_view path);
  // A path being typed: the watch ends now and starts on the path once the typing has paused
  // for kTypingPauseMs (each keystroke starts the pause again). Another file is told at once.
  void TakeTypedPath(std::string_view path);
  // The path box lost the focus: a typed path still waiting for its pause is taken now.
  void TakePendingPath();
  // Reports of the watch, on the window thread; those of a course no longer active are dropped.
  // The stamp is the HEX file's last-write time as the worker read it (none when missing), the
  // short name its short (8.3) name (empty when it has none or is missing): a record may name
  // the file by either.
  void OnArmed(std::uint32_t watch_id, std::optional<std::uint64_t> stamp, std::string_view short_name = {});
  // A batch: the system's records, or empty when the system dropped them (then the stamp
  // tells whether the file changed).
  void OnBatch(std::uint32_t watch_id, std::span<const std::uint8_t> batch, std::optional<std::uint64_t> stamp,
               std::string_view short_name = {});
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
  // The path's folder (as the watch takes it) and name, in the case the file system compares in.
  std::string FoldedFile(std::string_view path) const;
  // True when the path names another file than the one told last (none at first); that file
  // is then told.
  bool NamesAnotherFile(std::string_view path);
  void Rewritten(std::optional<std::uint64_t> stamp);
  bool Current(std::uint32_t watch_id) const { return state_ != State::kIdle && watch_id == watch_id_; }
  void Arm();
  void Wait();
  void Retry();
  void SetNote(std::string text);

  Parts parts_;
  Texts texts_;
  std::unique_ptr<OneShotTimer> retry_timer_;
  std::unique_ptr<OneShotTimer> typing_pause_;
  std::optional<std::string> typed_path_;  // waiting for the typing to pause
  std::optional<std::string> told_file_;   // the file on_other_file was told of last, folded
  State state_ = State::kIdle;
  std::string watch_folder_;
  std::string hex_name_;
  // The names a record may give the HEX file, in the case the file system compares them in.
  std::string folded_hex_name_;
  std::string folded_short_name_;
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

}  // namespace tamrik
