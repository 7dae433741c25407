// Settings that cannot be written (the tool unpacked into a protected folder, a read-only
// settings file) are not lost in silence: a line in the status tooltip says that they are not
// being kept, and where. Nothing else changes: the tool goes on with the values in its
// controls, and the next start reads the old ones.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/texts.h"

namespace tamrik {

// The line for the settings file at this path (TextId::kUnkeptSettings).
std::string UnkeptSettingsNote(std::string_view path, const Texts& texts);

class UnkeptSettings {
 public:
  // set_note sets the tooltip's line; an empty text takes it away.
  UnkeptSettings(std::string path, std::function<void(std::string_view)> set_note, Texts texts)
      : path_(std::move(path)), set_note_(std::move(set_note)), texts_(texts) {}

  // After each write of the settings file: the line comes with a write that fails and stays
  // (said once, however many writes fail after it) until a write succeeds.
  void OnWriteResult(bool written);
  bool shown() const { return shown_; }

 private:
  std::string path_;
  std::function<void(std::string_view)> set_note_;
  Texts texts_;
  bool shown_ = false;
};

}  // namespace tamrik
