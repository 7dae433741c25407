/*
 * Conversion between typed setting values and the text of a settings store is checked in both
 * directions. WriteSetting and ReadSetting go through an item, which names the section, the key
 * and the kind of value, while the store's own integer calls take a section, a key and a default.
 * An in-memory store stands behind both and records the writes, so a read that writes something is
 * noticed too.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <functional>

#include <climits>
#include <string>
#include <vector>

#include "doubles/fake_settings_store.h"
#include "doubles/print_data.h"

namespace tamrik {
namespace {

using testing::FakeSettingsStore;

// Writing an integer setting takes the leading number of a text, so "12abc" is stored as "12", and
// drops a fraction, so 2.5 becomes "2". A text setting takes a number as its digits.
TEST(SettingItems, WriteTheirKeysWithTheirKindsConversion) {
  const struct {
    SettingItem item;
    TData value;
    FakeSettingsStore::Write written;
  } cases[] = {
      {kHexSetting, TData(R"(C:\прошивки\blink.hex)"), {"Init", "HEX", R"(C:\прошивки\blink.hex)"}},
      {kHexSetting, TData(), {"Init", "HEX", ""}},
      {kConsoleSetting, TData(1), {"Init", "Consol", "1"}},
      {kConsoleSetting, TData("12abc"), {"Init", "Consol", "12"}},
      {kAutoSetting, TData(-3), {"Init", "Auto", "-3"}},
      {kAutoSetting, TData(2.5), {"Init", "Auto", "2"}},
      {kAutoSetting, TData("abc"), {"Init", "Auto", "0"}},
      {kBoardSetting, TData("Pro Mini"), {"Init", "Arduino", "Pro Mini"}},
      {kPortSetting, TData("COM10"), {"Init", "Port", "COM10"}},
      {kPortSetting, TData(7), {"Init", "Port", "7"}},
      {kParamSetting, TData("-P%1"), {"AVRDUDE", "Param", "-P%1"}},
  };
  for (const auto& c : cases) {
    // A new store for each case leaves exactly one write to compare, so an extra write fails as
    // well.
    FakeSettingsStore store;
    WriteSetting(store, c.item, c.value);
    EXPECT_EQ(store.writes(), std::vector<FakeSettingsStore::Write>{c.written}) << c.item.name;
  }
}

TEST(SettingItems, MissingKeysReadAsEmptyTextOrZero) {
  FakeSettingsStore store;
  for (const SettingItem& item : kSettingItems) {
    const TData expected = item.kind == SettingKind::kText ? TData("") : TData(0);
    EXPECT_EQ(ReadSetting(store, item), expected) << item.name;
  }
  EXPECT_TRUE(store.writes().empty());
}

// Reading is stricter than writing: "12abc" reads as 0 here, though writing the same text stores
// 12. A number too large for 32 bits wraps round: 4294967297 is 2^32 + 1 and reads as 1.
TEST(SettingItems, HandEditedValuesArePassedOnAsRead) {
  const struct {
    SettingItem item;
    const char* stored;
    TData read;
  } cases[] = {
      {kConsoleSetting, "1", TData(1)},
      {kConsoleSetting, "-1", TData(-1)},
      {kConsoleSetting, "", TData(0)},
      {kConsoleSetting, "yes", TData(0)},
      {kConsoleSetting, "12abc", TData(0)},  // not a plain number: read as missing
      {kConsoleSetting, "+7", TData(7)},
      {kConsoleSetting, "0x10", TData(0)},
      {kConsoleSetting, "4294967297", TData(1)},
      {kAutoSetting, "-2147483648", TData(INT_MIN)},
      {kAutoSetting, "2147483647", TData(INT_MAX)},
      {kBoardSetting, "Pro*", TData("Pro*")},
      {kBoardSetting, "nano", TData("nano")},
      {kHexSetting, "  a.hex  ", TData("  a.hex  ")},
      {kPortSetting, "-5", TData("-5")},
  };
  for (const auto& c : cases) {
    FakeSettingsStore store;
    store.Put(c.item.section, c.item.key, c.stored);
    EXPECT_EQ(ReadSetting(store, c.item), c.read) << c.item.name << " " << c.stored;
  }
}

TEST(SettingsStore, IntegersReadBackAsWritten) {
  FakeSettingsStore store;
  for (std::int32_t v : {0, 1, -1, 212, -32000, INT_MAX, INT_MIN}) {
    store.WriteInteger("position", "Left", v);
    // Written as "position" and read as "POSITION", the value is found only if names are compared
    // without case. The default 99 is none of the written values, so a failed lookup can't pass.
    EXPECT_EQ(store.ReadInteger("POSITION", "left", 99), v);
  }
  EXPECT_EQ(store.ReadInteger("position", "Top", 99), 99);
  store.Put("position", "Top", "");
  EXPECT_EQ(store.ReadInteger("position", "Top", 99), 99);
}

// A stray text in an integer key reads as if the key were missing: "Width=x" never makes a
// window 0 pixels wide.
TEST(SettingsStore, StrayTextsInIntegerKeysReadAsMissing) {
  FakeSettingsStore store;
  for (const char* text : {"x", "abc", "12px", "1 2", "--3", "+", "-", " ", "0x10", "12.5"}) {
    store.Put("position", "Width", text);
    EXPECT_EQ(store.ReadInteger("position", "Width", 119), 119) << "\"" << text << "\"";
  }
  for (const auto& [text, value] : {std::pair{"12", 12}, {"-30", -30}, {"+7", 7}}) {
    store.Put("position", "Width", text);
    EXPECT_EQ(store.ReadInteger("position", "Width", 119), value) << "\"" << text << "\"";
  }
}

}  // namespace
}  // namespace tamrik
