// The HEX file read before avrdude runs: a file avrdude would fail on, or one it would flash
// wrong (a record it passes over, data too big for the room the bootloader leaves, a file
// exported together with a bootloader, which the bootloader cannot overwrite, EEPROM data), is
// stopped here with a reason a person can act on. Anything avrdude reads right passes.
//
// Intel HEX: records ":" + byte count, 16-bit address, record type, data, checksum, in hex
// digits; the checksum makes the record's bytes sum to 0 modulo 256. Types 00 data, 01 end of
// file, 02 and 04 the base of later addresses, 03 and 05 a start address. The file is read as
// avrdude 6.3 to 7.1 read it (fileio.c, ihex2b): in text mode (CR LF is LF, Ctrl+Z ends the
// file), in pieces of at most 255 characters a line; a piece that does not begin with ":" is
// passed over (comments), text after a record's checksum is not read, each field is read by
// strtoul, and nothing after the end record is read. Later avrdudes read whole lines and are
// more lenient; what passes here they read alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/texts.h"

namespace tamrik {

struct HexVerdict {
  enum class Kind {
    kFits,            // size is the highest address written + 1, within the room
    kNotHex,          // line: a record avrdude fails on (its syntax, checksum or type), or
                      // the first line of a file without any record
    kUnreadable,      // line: a record avrdude 7.1 cannot take: 123 data bytes or more (longer
                      // than its line buffer), an empty data record past the flash
    kSkipped,         // line: a record avrdude passes over: a byte order mark or blanks before
                      // its ":", or a second record after one on the same line
    kUnfinished,      // no end record: a file that is still being written, or was cut short
    kTooLarge,        // size beyond the room
    kWithBootloader,  // a separate block of data that reaches into the bootloader's area
    kEeprom,          // line: the first record of EEPROM data (from 0x810000, as avr-objcopy
                      // writes the .eeprom section), which a flash write cannot take
    kFuses,           // line: the first record of fuse, lock or signature data (from 0x820000:
                      // the .fuse, .lock and .signature sections), which a flash write cannot take
  };
  Kind kind = Kind::kFits;
  std::uint32_t size = 0;
  std::size_t line = 0;
  bool operator==(const HexVerdict&) const = default;
};

// The largest file read for the check: Intel HEX spends about 2.8 characters per byte of
// flash, so 1 MiB holds the image of a whole 256 KB flash with room to spare. A larger file is
// no firmware image of a board here; it is not read, and avrdude says what it makes of it.
inline constexpr std::uint32_t kMaxHexFileBytes = 1u << 20;

// Where avr-objcopy puts the data of the EEPROM, and beyond it the fuses, lock bits and
// signature.
inline constexpr std::uint32_t kEepromHexBase = 0x810000;
inline constexpr std::uint32_t kFusesHexBase = 0x820000;

// Reads the file's text against the bytes a sketch may take from address 0 (a multiple of
// 128, at most the chip's flash). A syntax fault on the last line of a file without an end
// record counts as unfinished: the writer has not got further yet.
HexVerdict CheckHex(std::string_view text, std::uint32_t room);

// What a good file takes of the room: "1 234 байт из 32 256 (4 %)", "1,234 bytes of 32,256 (4%)".
std::string SizeText(std::uint32_t size, std::uint32_t room, const Texts& texts);
// Why the file is not flashed, then on a line of its own what to do, for the failure status
// (empty for kFits). Line numbers are written plainly: "line 1234".
std::string HexFailureText(const HexVerdict& verdict, std::uint32_t room, const Texts& texts);

}  // namespace tamrik
