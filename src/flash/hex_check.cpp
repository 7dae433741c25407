#include "flash/hex_check.h"

#include <algorithm>
#include <array>

#include "flash/board_table.h"

namespace tamrik {
namespace {

constexpr std::uint32_t kPageBytes = 128;  // the ATmega328P's flash page
constexpr std::size_t kPages = kChipFlashBytes / kPageBytes;
// avrdude 6.3 to 7.1 read a line with fgets into 256 bytes: 255 characters at a time, the
// line's '\n' counted, each piece taken as a line of its own.
constexpr std::size_t kPieceChars = 255;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// What may stand before a record's ":" and makes avrdude pass the record over: blanks, NULs
// and the bytes of a byte order mark (UTF-8, or UTF-16 from an editor's "Unicode").
bool HidesRecord(char c) {
  const auto b = static_cast<unsigned char>(c);
  return IsSpace(c) || b == 0 || b == 0xEF || b == 0xBB || b == 0xBF || b == 0xFE || b == 0xFF;
}

// The file as the C library hands it to avrdude in text mode: CR LF is LF, Ctrl+Z ends it.
std::string AsTextMode(std::string_view file) {
  file = file.substr(0, file.find('\x1A'));
  std::string text;
  text.reserve(file.size());
  for (std::size_t i = 0; i < file.size(); ++i)
    if (file[i] != '\r' || i + 1 == file.size() || file[i + 1] != '\n') text += file[i];
  return text;
}

// One field as avrdude reads it, strtoul(field, &end, 16), which must take the whole field:
// blanks, a sign and "0x" before the digits are taken too; a minus wraps the value.
bool ReadField(std::string_view field, std::uint32_t& value) {
  std::size_t i = 0;
  while (i < field.size() && IsSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  if (i + 2 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X') && HexDigit(field[i + 2]) >= 0)
    i += 2;
  if (i == field.size()) return false;
  value = 0;
  for (; i < field.size(); ++i) {
    const int digit = HexDigit(field[i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return true;
}

struct Record {
  std::uint8_t count = 0;
  std::uint32_t offset = 0;  // avrdude keeps it in an unsigned int
  std::uint8_t type = 0;
  std::uint8_t data[2] = {};  // the first two data bytes: an address record's base
  std::size_t chars = 0;      // the characters read, up to the checksum's last
};

// One record read from the beginning of a piece as avrdude reads it; false for one it calls
// invalid or whose checksum does not match.
bool ReadRecord(std::string_view piece, Record& r) {
  std::size_t at = 1;
  std::uint32_t value = 0;
  const auto next = [&](std::size_t width) {
    if (at + width > piece.size() || !ReadField(piece.substr(at, width), value)) return false;
    at += width;
    return true;
  };
  if (!next(2)) return false;
  r.count = static_cast<std::uint8_t>(value);
  if (!next(4)) return false;
  r.offset = value;
  if (!next(2)) return false;
  r.type = static_cast<std::uint8_t>(value);
  auto sum = static_cast<std::uint8_t>(r.count + (r.offset >> 8) + r.offset + r.type);
  for (unsigned i = 0; i < r.count; ++i) {
    if (!next(2)) return false;
    if (i < 2) r.data[i] = static_cast<std::uint8_t>(value);
    sum = static_cast<std::uint8_t>(sum + value);
  }
  if (!next(2)) return false;
  r.chars = at;
  return static_cast<std::uint8_t>(value) == static_cast<std::uint8_t>(0u - sum);
}

// The beginning of a record that is not whole yet: ":" and hex digits, shorter than a record.
bool IsRecordStart(std::string_view line) {
  if (line.empty() || line[0] != ':') return false;
  for (char c : line.substr(1))
    if (HexDigit(c) < 0) return false;
  if (line.size() < 11) return true;
  return line.size() < 11 + 2u * static_cast<unsigned>(HexDigit(line[1]) * 16 + HexDigit(line[2]));
}

// A line whose record avrdude passes over: its ":" comes after blanks or a byte order mark.
bool RecordHidden(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && HidesRecord(line[i])) ++i;
  return i > 0 && i < line.size() && line[i] == ':';
}

// A separate block of data above the sketch that reaches over the room: a bootloader. The
// block the highest page belongs to starts after an unused page.
bool BootloaderBlock(const std::array<bool, kPages>& used, std::uint32_t room) {
  std::size_t top = kPages;
  while (top > room / kPageBytes && !used[top - 1]) --top;
  if (top == room / kPageBytes) return false;
  std::size_t first = top - 1;
  while (first > 0 && used[first - 1]) --first;
  return first > 0;
}

}  // namespace

HexVerdict CheckHex(std::string_view file, std::uint32_t room) {
  const std::string text = AsTextMode(file);
  std::array<bool, kPages> used{};
  std::uint64_t end = 0;    // the highest flash address written + 1
  std::uint32_t base = 0;   // avrdude keeps it in an unsigned int
  std::size_t number = 0;   // the line, as an editor counts them
  std::size_t first_text = 0, eeprom = 0;  // lines: the first that is not blank, the first EEPROM record
  bool records = false, ended = false;
  for (std::size_t from = 0; from < text.size() && !ended;) {
    const std::size_t newline = text.find('\n', from);
    const bool last = newline == std::string::npos;
    const std::string_view line = std::string_view(text).substr(from, last ? std::string::npos : newline - from);
    from = last ? text.size() : newline + 1;
    ++number;
    if (first_text == 0 && !std::all_of(line.begin(), line.end(), IsSpace)) first_text = number;
    if (RecordHidden(line)) return {HexVerdict::Kind::kSkipped, 0, number};
    for (std::size_t at = 0; at < line.size() + (last ? 0 : 1) && !ended; at += kPieceChars) {
      std::string_view piece = line.substr(std::min(at, line.size()), kPieceChars);
      piece = piece.substr(0, piece.find('\0'));  // avrdude takes the piece up to a NUL
      if (piece.empty() || piece[0] != ':') continue;
      records = true;
      Record r;
      if (!ReadRecord(piece, r)) {
        // A record cut off by a writer that has not finished: the beginning of one, with
        // nothing after it yet.
        if (at == 0 && IsRecordStart(line) && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), IsSpace))
          return {HexVerdict::Kind::kUnfinished, 0, number};
        const bool whole = at == 0 && line.size() > kPieceChars && ReadRecord(line, r);  // only too long for 7.1
        return {whole ? HexVerdict::Kind::kUnreadable : HexVerdict::Kind::kNotHex, 0, number};
      }
      // A second record after the first on one line is not read.
      if (at == 0) {
        const std::size_t next = line.find_first_not_of(" \t\r", r.chars);
        if (next != std::string_view::npos && line[next] == ':') return {HexVerdict::Kind::kSkipped, 0, number};
      }
      switch (r.type) {
        case 0x00: {
          const std::uint32_t first = base + r.offset;  // wraps as avrdude's sum does
          const std::uint64_t after = std::uint64_t{first} + r.count;
          // avrdude 7.1 fails on an empty record past the flash, 7.3 on one at address 0.
          if (r.count == 0 && (after > kChipFlashBytes || first == 0))
            return {HexVerdict::Kind::kUnreadable, 0, number};
          if (r.count == 0) break;  // avrdude writes no byte of it
          if (first >= kEepromHexBase) {
            if (eeprom == 0) eeprom = number;
            break;
          }
          end = std::max(end, after);
          for (std::uint64_t page = first / kPageBytes; page < kPages && page * kPageBytes < after; ++page)
            used[static_cast<std::size_t>(page)] = true;
          break;
        }
        case 0x01:
          ended = true;
          break;
        case 0x02:
        case 0x04:
          // With fewer than two data bytes avrdude takes the base from the record before.
          if (r.count < 2) return {HexVerdict::Kind::kNotHex, 0, number};
          base = static_cast<std::uint32_t>((r.data[0] << 8 | r.data[1]) << (r.type == 0x02 ? 4 : 16));
          break;
        case 0x03:
        case 0x05:
          break;
        default:
          return {HexVerdict::Kind::kNotHex, 0, number};
      }
    }
  }
  if (!records && first_text != 0) return {HexVerdict::Kind::kNotHex, 0, first_text};
  if (!ended) return {HexVerdict::Kind::kUnfinished, 0, number};
  if (eeprom != 0) return {HexVerdict::Kind::kEeprom, 0, eeprom};
  const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu));
  if (end <= room) return {HexVerdict::Kind::kFits, size, 0};
  if (end <= kChipFlashBytes && BootloaderBlock(used, room)) return {HexVerdict::Kind::kWithBootloader, size, 0};
  return {HexVerdict::Kind::kTooLarge, size, 0};
}

std::string SizeText(std::uint32_t size, std::uint32_t room, const Texts& texts) {
  const std::uint64_t percent = room == 0 ? 0 : (std::uint64_t{size} * 100 + room / 2) / room;
  return texts.Format(TextId::kHexSize, {texts.Number(size), texts.Number(room), texts.Number(percent)});
}

std::string HexFailureText(const HexVerdict& verdict, std::uint32_t room, const Texts& texts) {
  switch (verdict.kind) {
    case HexVerdict::Kind::kFits:
      return {};
    case HexVerdict::Kind::kNotHex:
      return texts.Format(TextId::kHexNotHex, {std::to_string(verdict.line)});
    case HexVerdict::Kind::kUnreadable:
      return texts.Format(TextId::kHexUnreadable, {std::to_string(verdict.line)});
    case HexVerdict::Kind::kSkipped:
      return texts.Format(TextId::kHexSkipped, {std::to_string(verdict.line)});
    case HexVerdict::Kind::kEeprom:
      return texts.Format(TextId::kHexEeprom, {std::to_string(verdict.line)});
    case HexVerdict::Kind::kUnfinished:
      return std::string(texts[TextId::kHexUnfinished]);
    case HexVerdict::Kind::kTooLarge:
      return texts.Format(TextId::kHexTooLarge, {texts.Number(verdict.size), texts.Number(room)});
    case HexVerdict::Kind::kWithBootloader:
      return std::string(texts[TextId::kHexWithBootloader]);
  }
  return {};
}

}  // namespace tamrik
