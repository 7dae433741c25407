// The settings items: one key of the settings file each, read once at startup by its
// consumer and written the moment the user changes the value.
#pragma once

#include <array>
#include <string_view>

#include "core/data.h"
#include "core/texts.h"
#include "settings/settings_store.h"

namespace tamrik {

enum class SettingKind { kText, kInteger };

struct SettingItem {
  std::string_view name;
  std::string_view section;
  std::string_view key;
  SettingKind kind;
  // A missing key reads as this: the empty text for a text item, 0 for an integer item.
  TData Missing() const { return kind == SettingKind::kText ? TData(std::string()) : TData(0); }
};

inline constexpr SettingItem kHexSetting{"HexSetting", "Init", "HEX", SettingKind::kText};
inline constexpr SettingItem kConsoleSetting{"ConsoleSetting", "Init", "Consol", SettingKind::kInteger};
inline constexpr SettingItem kAutoSetting{"AutoSetting", "Init", "Auto", SettingKind::kInteger};
inline constexpr SettingItem kBoardSetting{"BoardSetting", "Init", "Arduino", SettingKind::kText};
inline constexpr SettingItem kPortSetting{"PortSetting", "Init", "Port", SettingKind::kText};
// Written only by hand: the tool never writes it.
inline constexpr SettingItem kParamSetting{"ParamSetting", "AVRDUDE", "Param", SettingKind::kText};
// Written only by hand: "ru" or "en" chooses the language of the texts (ReadLanguage).
inline constexpr SettingItem kLanguageSetting{"LanguageSetting", "Init", "Language", SettingKind::kText};

inline constexpr std::array<SettingItem, 6> kSettingItems{kHexSetting,  kConsoleSetting, kAutoSetting,
                                                         kBoardSetting, kPortSetting,    kParamSetting};

// The stored value, or the item's missing value: a text item gives a text, an integer item
// an integer. A value outside what the tool writes is passed on unchanged.
TData ReadSetting(const SettingsStore& store, const SettingItem& item);
// A text item writes ToText(value); an integer item the decimal text of ToInteger(value).
void WriteSetting(SettingsStore& store, const SettingItem& item, const TData& value);

// The language of the texts: the Language key when it names one, else the display language
// (a Windows LANGID, GetUserDefaultUILanguage).
Language ReadLanguage(const SettingsStore& store, unsigned display_language_id);

}  // namespace tamrik
