// The settings file through the system's profile (initialization-file) functions.
//
// The program's texts are UTF-8; the file is read and written through the wide functions.
// A file those functions create is ANSI, which would turn letters outside the code page
// (a Cyrillic HEX path on a Western system) into "?". So a write that finds no file, or an
// empty one, first puts a UTF-16LE byte order mark in it: the profile functions then keep
// the file in UTF-16 and every text round-trips. An ANSI file written by hand is left as it is.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

namespace tamrik::win32 {

inline constexpr std::wstring_view kSettingsFileName = L"tamrik_uploader.ini";

// The folder of the running executable, ending in "\" (empty when the system gives none).
std::wstring ExecutableFolder();
// The settings file in the folder of the running executable, whatever the current folder.
std::wstring SettingsFileBesideExecutable();

class ProfileStore final : public SettingsStore {
 public:
  ProfileStore() : ProfileStore(SettingsFileBesideExecutable()) {}
  explicit ProfileStore(std::wstring path) : path_(std::move(path)) {}

  const std::wstring& path() const { return path_; }

  std::string ReadText(std::string_view section, std::string_view key) const override;
  void WriteText(std::string_view section, std::string_view key, std::string_view text) override;

  // Told after every write whether the system took it.
  void SetWriteObserver(std::function<void(bool written)> observer) { observer_ = std::move(observer); }

  // From here on, until DropSnapshot or the next write, a read comes from one reading of its
  // section, taken when the section is first asked for, and gives what the system's read of
  // the key gives. The start reads a dozen keys, and the system reads and parses the whole
  // file for each.
  void TakeSnapshot() {
    if (!snapshot_) snapshot_.emplace();
  }
  void DropSnapshot() { snapshot_.reset(); }

 private:
  // A section's keys as the system reads them (trimmed, a value's enclosing quotes removed),
  // in the file's order, under their names in upper case (UpperPath, as names compare).
  using Section = std::vector<std::pair<std::wstring, std::wstring>>;
  const Section& SnapshotSection(const std::wstring& section) const;

  std::wstring path_;
  std::function<void(bool)> observer_;
  mutable std::optional<std::map<std::wstring, Section>> snapshot_;  // by the section's name in upper case
};

}  // namespace tamrik::win32
