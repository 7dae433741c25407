// libFuzzer target for the readers of the settings items over an in-memory store: whatever a
// hand edit left in the file, every item reads a value of its kind, an integer key reads
// either its number or the fallback, and what the tool writes reads back unchanged.
// Input lines: the stored text, then a fallback (its first four bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/data.h"
#include "doubles/fake_settings_store.h"
#include "fuzz_check.h"
#include "settings/settings.h"

namespace {

using tamrik::SettingItem;
using tamrik::SettingKind;
using tamrik::TData;
using tamrik::testing::FakeSettingsStore;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckReadInteger(const std::string& text, std::int32_t fallback) {
  FakeSettingsStore store;
  FUZZ_CHECK(store.ReadInteger("Init", "Auto", fallback) == fallback);  // missing
  store.Put("Init", "Auto", text);
  const std::int32_t read = store.ReadInteger("Init", "Auto", fallback);
  const std::int32_t number = tamrik::ToInteger(TData(text));
  FUZZ_CHECK(read == fallback || read == number);
  // A sign only at the front, then nothing but digits, and at least one: the number.
  const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  bool digits = text.size() > sign;
  for (std::size_t i = sign; i < text.size(); ++i) digits = digits && IsDigit(text[i]);
  FUZZ_CHECK(read == (digits ? number : fallback));
  // The decimal text of a number, with or without leading zeros or a plus sign, reads exactly.
  const std::string canonical = tamrik::ToText(TData(number));
  const std::string zeros = number < 0 ? "-000" + canonical.substr(1) : "000" + canonical;
  for (const std::string& written : {canonical, zeros, number < 0 ? canonical : "+" + canonical}) {
    store.Put("Init", "Auto", written);
    FUZZ_CHECK(store.ReadInteger("Init", "Auto", fallback) == number);
  }
  FUZZ_CHECK(store.writes().empty());
}

void CheckItems(const std::string& text, std::int32_t number) {
  for (const SettingItem& item : tamrik::kSettingItems) {
    FakeSettingsStore store;
    FUZZ_CHECK(tamrik::ReadSetting(store, item) == item.Missing());
    store.Put(item.section, item.key, text);
    const TData read = tamrik::ReadSetting(store, item);
    if (item.kind == SettingKind::kText) {
      FUZZ_CHECK(read == TData(text));
    } else {
      FUZZ_CHECK(read.IsInteger());
      FUZZ_CHECK(read == TData(0) || read == TData(tamrik::ToInteger(TData(text))));
    }
    // What the tool writes reads back as the item's conversion of the value written.
    for (const TData& value : {TData(text), TData(number)}) {
      tamrik::WriteSetting(store, item, value);
      const TData expected = item.kind == SettingKind::kText ? TData(tamrik::ToText(value))
                                                             : TData(tamrik::ToInteger(value));
      FUZZ_CHECK(tamrik::ReadSetting(store, item) == expected);
    }
    FUZZ_CHECK(store.writes().size() == 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = tamrik::fuzz::Lines(tamrik::fuzz::AsText(data, size), 2);
  lines.resize(2);
  std::int32_t number = 0;
  std::memcpy(&number, lines[1].data(), std::min(sizeof number, lines[1].size()));
  CheckReadInteger(lines[0], number);
  CheckItems(lines[0], number);
  // Every integer the tool writes reads back unchanged, whatever the fallback.
  FakeSettingsStore store;
  store.WriteInteger("position", "Left", number);
  FUZZ_CHECK(store.ReadInteger("position", "Left", ~number) == number);
  return 0;
}
