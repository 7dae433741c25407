#include "settings/unkept_settings.h"

namespace tamrik {

std::string UnkeptSettingsNote(std::string_view path) {
  return std::string(UnkeptSettingsText::kHead) + std::string(path);
}

void UnkeptSettings::OnWriteResult(bool written) {
  if (written == !shown_) return;
  shown_ = !written;
  set_note_(shown_ ? UnkeptSettingsNote(path_) : std::string());
}

}  // namespace tamrik
