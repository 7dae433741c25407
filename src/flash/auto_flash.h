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

// The separator is "/" when the text holds one anywhere, otherwise "\". The folder part is
// the text up to and including the last separator (the separator alone when there is none;
// empty for an empty text); the name part is the text after it (the whole text when there
// is none).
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

// The system's watch of one folder: a worker waiting for change notifications, whose batches
// come to FolderWatcher::OnBatch on the window thread, in order, with the watch's id.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // Stops the active watch, then starts one on the folder (which ends in "\"). Returns at
  // once: the folder is opened by the worker.
  virtual void Restart(std::uint32_t watch_id, const std::string& folder) = 0;
  // Ends the active watch, if any; never waits on the window thread.
  virtual void Stop() = 0;
};

class FileStamps {
 public:
  virtual ~FileStamps() = default;
  // The file's last-write time, nothing when it cannot be read.
  virtual std::optional<std::uint64_t> LastWriteTime(const std::string& path) const = 0;
};

class FolderWatcher {
 public:
  FolderWatcher(FolderWatch& watch, const FileStamps& stamps, std::function<void()> on_hex_rewritten)
      : watch_(watch), stamps_(stamps), on_hex_rewritten_(std::move(on_hex_rewritten)) {}

  // Takes a HEX path: its folder part and its name, then the watch restarts on that folder
  // ("\" appended unless it ends in one; an empty folder part is the current drive's root).
  void TakePath(std::string_view path);
  // A batch of the watch with this id: the system's records, or empty when the system dropped
  // them. Batches of a watch that has since been stopped are dropped.
  void OnBatch(std::uint32_t watch_id, std::span<const std::uint8_t> batch);
  // The first request of the watch with this id failed (the folder is missing, not a folder,
  // or not accessible): the watch stays silent until the next path. Kept for a look, shown
  // nowhere.
  void OnWatchFailed(std::uint32_t watch_id, std::string message);
  void Stop();

  const std::string& watch_folder() const { return watch_folder_; }
  const std::string& hex_name() const { return hex_name_; }
  std::uint32_t watch_id() const { return watch_id_; }
  const std::string& last_failure() const { return last_failure_; }

 private:
  bool IsRewrite(const ChangeRecord& record) const;
  void OnRewrite();
  std::optional<std::uint64_t> HexStamp() const;

  FolderWatch& watch_;
  const FileStamps& stamps_;
  std::function<void()> on_hex_rewritten_;
  std::string watch_folder_;
  std::string hex_name_;
  std::uint32_t watch_id_ = 0;
  bool watching_ = false;
  std::optional<std::uint64_t> last_stamp_;
  std::string last_failure_;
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
