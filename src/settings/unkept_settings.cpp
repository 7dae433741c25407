/*
 * Turns settings write results into a tooltip line.
 */
#include "settings/unkept_settings.h"

namespace tamrik {

std::string UnkeptSettingsNote(std::string_view path, const Texts& texts) {
  return texts.Format(TextId::kUnkeptSettings, {path});
}

void UnkeptSettings::OnWriteResult(bool written) {
  // shown_ starts false, so a first successful write returns here without calling set_note_.
  if (written == !shown_) return;
  shown_ = !written;
  set_note_(shown_ ? UnkeptSettingsNote(path_, texts_) : std::string());
}

}  // namespace tamrik
