// The HEX file read before avrdude runs: a file avrdude would fail on, or one that would fail
// only after the board was written (too big for the room the bootloader leaves, or exported
// together with a bootloader, which the bootloader cannot overwrite), is stopped here with a
// reason a person can act on.
//
// Intel HEX: lines ":" + byte count, 16-bit address, record type, data, checksum, in hex
// digits; the checksum makes the record's bytes sum to 0 modulo 256. Types 00 data, 01 end of
// file, 02 and 04 the base of later addresses, 03 and 05 a start address (no data). Blank
// lines are passed over; anything after the end record is not read (avrdude stops there too).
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
    kNotHex,          // line is the first line that is not an Intel HEX record
    kUnfinished,      // no end record: a file that is still being written, or was cut short
    kTooLarge,        // size beyond the room
    kWithBootloader,  // data in the bootloader's area, apart from the sketch
  };
  Kind kind = Kind::kFits;
  std::uint32_t size = 0;
  std::size_t line = 0;
  bool operator==(const HexVerdict&) const = default;
};

// Reads the file's text against the bytes a sketch may take from address 0 (a multiple of
// 128, at most the chip's flash). A syntax fault on the last line of a file without an end
// record counts as unfinished: the writer has not got further yet.
HexVerdict CheckHex(std::string_view text, std::uint32_t room);

// The number with its thousands apart: "32 256".
std::string GroupDigits(std::uint64_t n);
// What a good file takes of the room: "1 234 байт из 32 256 (4 %)".
std::string SizeText(std::uint32_t size, std::uint32_t room, const Texts& texts);
// Why the file is not flashed, then on a line of its own what to do, for the failure status
// (empty for kFits).
std::string HexFailureText(const HexVerdict& verdict, std::uint32_t room, const Texts& texts);

}  // namespace tamrik
