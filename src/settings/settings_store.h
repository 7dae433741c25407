// Where the settings live: named keys in named sections, section and key names matched
// without regard to letter case. Every read looks at the stored state afresh (a store may
// serve a short run of reads, the start's, from one reading of it); every write
// is complete in storage when it returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamrik {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The whole stored text, whatever its length; empty when the key is missing.
  virtual std::string ReadText(std::string_view section, std::string_view key) const = 0;
  // Replaces the key's value (creating key, section and storage as needed) and flushes.
  // A write that cannot be done is lost silently.
  virtual void WriteText(std::string_view section, std::string_view key, std::string_view text) = 0;

  // An integer key: fallback when the key is missing or its text is empty; otherwise the
  // text read as ToInteger reads it (an optional "-" or "+", then decimal digits up to the
  // first other character, modulo 2^32; a text that does not begin that way gives 0).
  // Every value WriteInteger writes, negative ones included, reads back unchanged. A value
  // that is not a plain decimal number (a hand edit such as "abc" or "12px") reads as the
  // fallback, as a missing one does: a stray text must not turn into a window 0 pixels wide
  // that the next close would store again. The
  // reading is the program's own rather than the system's profile-integer call, so that
  // every store reads alike and no "0x" or octal prefix is ever interpreted.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
  // Decimal text with a leading "-" when negative.
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
};

}  // namespace tamrik
