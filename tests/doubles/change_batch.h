// A batch of change records laid out as the system writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrik::testing {

// The system's record layout: next offset, action, name length in bytes, UTF-16LE name.
struct RecordSpec {
  std::uint32_t action;
  std::u16string name;
};

inline std::vector<std::uint8_t> Batch(const std::vector<RecordSpec>& records) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t at = out.size();
    const std::size_t bytes = records[r].name.size() * 2;
    const std::size_t size = (12 + bytes + 3) / 4 * 4;  // records are DWORD-aligned
    out.resize(at + size, 0);
    put(at, r + 1 < records.size() ? static_cast<std::uint32_t>(size) : 0);
    put(at + 4, records[r].action);
    put(at + 8, static_cast<std::uint32_t>(bytes));
    for (std::size_t i = 0; i < records[r].name.size(); ++i) {
      out[at + 12 + 2 * i] = static_cast<std::uint8_t>(records[r].name[i] & 0xFF);
      out[at + 13 + 2 * i] = static_cast<std::uint8_t>(records[r].name[i] >> 8);
    }
  }
  return out;
}

}  // namespace tamrik::testing
