/*
 * Carries values between the settings items and the store, the item's kind choosing the integer or
 * the text calls.
 */
#include "settings/settings.h"

namespace tamrik {

TData ReadSetting(const SettingsStore& store, const SettingItem& item) {
  // The fallback 0 equals the item's Missing(), so an absent key and a stored 0 read alike.
  if (item.kind == SettingKind::kInteger) return TData(store.ReadInteger(item.section, item.key, 0));
  return TData(store.ReadText(item.section, item.key));
}

void WriteSetting(SettingsStore& store, const SettingItem& item, const TData& value) {
  if (item.kind == SettingKind::kInteger)
    store.WriteInteger(item.section, item.key, ToInteger(value));
  else
    store.WriteText(item.section, item.key, ToText(value));
}

Language ReadLanguage(const SettingsStore& store, unsigned display_language_id) {
  return ChooseLanguage(ToText(ReadSetting(store, kLanguageSetting)), display_language_id);
}

}  // namespace tamrik
