#include "settings/settings_store.h"

#include "core/data.h"

namespace tamrik {

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t fallback) const {
  const std::string text = ReadText(section, key);
  return text.empty() ? fallback : ToInteger(TData(text));
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteText(section, key, ToText(TData(value)));
}

}  // namespace tamrik
