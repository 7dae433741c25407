#include "flash/hex_check.h"

#include <array>

#include "flash/board_table.h"

namespace tamrik {
namespace {

constexpr std::uint32_t kPageBytes = 128;  // the ATmega328P's flash page
constexpr std::size_t kPages = kChipFlashBytes / kPageBytes;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

// The beginning of a record that is not whole yet: ":" and hex digits, shorter than a record.
bool IsRecordStart(std::string_view line) {
  if (line.empty() || line[0] != ':') return false;
  for (char c : line.substr(1))
    if (HexDigit(c) < 0) return false;
  if (line.size() < 11) return true;
  return line.size() < 11 + 2u * static_cast<unsigned>(HexDigit(line[1]) * 16 + HexDigit(line[2]));
}

// One record's bytes, or nothing when the line is not a well-formed record.
bool DecodeRecord(std::string_view line, std::array<std::uint8_t, 260>& bytes, std::size_t& count) {
  if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) return false;
  count = (line.size() - 1) / 2;
  if (count > bytes.size()) return false;
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int high = HexDigit(line[1 + 2 * i]), low = HexDigit(line[2 + 2 * i]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    sum = static_cast<std::uint8_t>(sum + bytes[i]);
  }
  return sum == 0 && count == bytes[0] + 5u;
}

}  // namespace

HexVerdict CheckHex(std::string_view text, std::uint32_t room) {
  std::array<bool, kPages> used{};
  std::uint64_t end = 0;  // the highest address written + 1
  std::uint64_t base = 0;
  std::size_t number = 0;
  std::array<std::uint8_t, 260> bytes;
  bool ended = false;
  for (std::size_t from = 0; from < text.size() && !ended;) {
    const std::size_t newline = text.find('\n', from);
    const bool last = newline == std::string_view::npos;
    const std::string_view line = TrimEnd(text.substr(from, last ? std::string_view::npos : newline - from));
    from = last ? text.size() : newline + 1;
    ++number;
    if (line.empty()) continue;
    std::size_t count = 0;
    if (!DecodeRecord(line, bytes, count)) {
      // A record cut off by a writer that has not finished: the beginning of one, with nothing
      // after it yet.
      if (IsRecordStart(line) && text.substr(from).find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {HexVerdict::Kind::kUnfinished, 0, number};
      return {HexVerdict::Kind::kNotHex, 0, number};
    }
    const std::uint32_t length = bytes[0];
    const std::uint32_t offset = bytes[1] * 256u + bytes[2];
    switch (bytes[3]) {
      case 0x00: {
        if (length == 0) break;
        const std::uint64_t first = base + offset, after = first + length;
        if (after > end) end = after;
        for (std::uint64_t page = first / kPageBytes; page < kPages && page * kPageBytes < after; ++page)
          used[static_cast<std::size_t>(page)] = true;
        break;
      }
      case 0x01:
        if (length != 0) return {HexVerdict::Kind::kNotHex, 0, number};
        ended = true;
        break;
      case 0x02:
      case 0x04:
        if (length != 2) return {HexVerdict::Kind::kNotHex, 0, number};
        base = (bytes[4] * 256u + bytes[5]) * std::uint64_t{bytes[3] == 0x02 ? 16u : 65536u};
        break;
      case 0x03:
      case 0x05:
        if (length != 4) return {HexVerdict::Kind::kNotHex, 0, number};
        break;
      default:
        return {HexVerdict::Kind::kNotHex, 0, number};
    }
  }
  if (!ended) return {HexVerdict::Kind::kUnfinished, 0, number};
  const auto size = static_cast<std::uint32_t>(end > 0xFFFFFFFFu ? 0xFFFFFFFFu : end);
  if (end <= room) return {HexVerdict::Kind::kFits, size, 0};
  if (end <= kChipFlashBytes) {
    // Data above the room that does not go on from the sketch below it is a bootloader.
    std::size_t page = room / kPageBytes;
    while (page < kPages && !used[page]) ++page;
    if (page < kPages && (page == 0 || !used[page - 1])) return {HexVerdict::Kind::kWithBootloader, size, 0};
  }
  return {HexVerdict::Kind::kTooLarge, size, 0};
}

std::string GroupDigits(std::uint64_t n) {
  std::string digits;
  int in_group = 0;
  do {
    if (in_group++ == 3) {
      digits.insert(digits.begin(), ' ');
      in_group = 1;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
    n /= 10;
  } while (n != 0);
  return digits;
}

std::string SizeText(std::uint32_t size, std::uint32_t room, const Texts& texts) {
  const std::uint64_t percent = room == 0 ? 0 : (std::uint64_t{size} * 100 + room / 2) / room;
  return texts.Format(TextId::kHexSize, {GroupDigits(size), GroupDigits(room), GroupDigits(percent)});
}

std::string HexFailureText(const HexVerdict& verdict, std::uint32_t room, const Texts& texts) {
  switch (verdict.kind) {
    case HexVerdict::Kind::kFits:
      return {};
    case HexVerdict::Kind::kNotHex:
      return texts.Format(TextId::kHexNotHex, {GroupDigits(verdict.line)});
    case HexVerdict::Kind::kUnfinished:
      return std::string(texts[TextId::kHexUnfinished]);
    case HexVerdict::Kind::kTooLarge:
      return texts.Format(TextId::kHexTooLarge, {GroupDigits(verdict.size), GroupDigits(room)});
    case HexVerdict::Kind::kWithBootloader:
      return std::string(texts[TextId::kHexWithBootloader]);
  }
  return {};
}

}  // namespace tamrik
