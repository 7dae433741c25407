/*
 * Builds the integer calls on the virtual text calls, so a store implements only text.
 */
#include "settings/settings_store.h"

#include "core/data.h"

namespace tamrik {

namespace {

// An optional sign and at least one decimal digit, nothing else.
bool IsPlainDecimal(std::string_view text) {
  // Only one sign is removed: "-12" passes, while "-", "--1" and "12px" do not.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t fallback) const {
  const std::string text = ReadText(section, key);
  // The check comes first because ToInteger alone would read "12px" as 12.
  return IsPlainDecimal(text) ? ToInteger(TData(text)) : fallback;
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteText(section, key, ToText(TData(value)));
}

}  // namespace tamrik
