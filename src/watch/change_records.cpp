#include "watch/change_records.h"

#include "core/ascii.h"
#include "core/utf16.h"

namespace tamrik {
namespace {

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The record's fixed head: next-record offset, action, name length.
constexpr std::size_t kRecordHead = 12;

}  // namespace

void WalkChangeRecords(std::span<const std::uint8_t> batch, const std::function<bool(const ChangeRecord&)>& visit) {
  std::size_t at = 0;
  while (at + kRecordHead <= batch.size()) {
    const std::uint32_t next = ReadU32(batch, at);
    const std::uint32_t action = ReadU32(batch, at + 4);
    const std::uint32_t length = ReadU32(batch, at + 8);
    if (length > batch.size() - at - kRecordHead) return;  // a record that does not fit: nothing more to trust
    ChangeRecord record{action, std::string(TrimBlanks(Utf16LeToUtf8(batch.subspan(at + kRecordHead, length))))};
    if (!visit(record)) return;
    if (next == 0) return;
    at += next;
  }
}

}  // namespace tamrik
