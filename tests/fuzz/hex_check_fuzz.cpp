// libFuzzer target for the HEX file check read before every run. The first byte chooses the
// room (the Optiboot boards', the older bootloaders', the whole chip's).
//
// Properties: the verdict agrees with its size (a file that fits is within the room, one too
// large or with a bootloader beyond it, a bootloader always within the chip); a faulty line (a
// record avrdude fails on, cannot read or passes over, EEPROM data) is a line of the file; LF
// and CR LF line ends give the same verdict; a file that fits a smaller room fits a larger one
// with the same size; and the failure text is empty exactly for a file that fits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "flash/board_table.h"
#include "flash/hex_check.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tamrik::CheckHex;
  using tamrik::HexVerdict;
  if (size == 0) return 0;
  constexpr std::uint32_t kRooms[] = {tamrik::kOptibootRoom, tamrik::kOldBootloaderRoom, tamrik::kChipFlashBytes};
  const std::uint32_t room = kRooms[data[0] % 3];
  const std::string_view text = tamrik::fuzz::AsText(data + 1, size - 1);

  const HexVerdict verdict = CheckHex(text, room);
  switch (verdict.kind) {
    case HexVerdict::Kind::kFits:
      FUZZ_CHECK(verdict.size <= room);
      for (std::uint32_t larger : kRooms) {
        if (larger >= room) FUZZ_CHECK(CheckHex(text, larger) == verdict);
      }
      break;
    case HexVerdict::Kind::kTooLarge:
      FUZZ_CHECK(verdict.size > room);
      break;
    case HexVerdict::Kind::kWithBootloader:
      FUZZ_CHECK(verdict.size > room && verdict.size <= tamrik::kChipFlashBytes);
      break;
    case HexVerdict::Kind::kNotHex:
    case HexVerdict::Kind::kUnreadable:
    case HexVerdict::Kind::kSkipped:
    case HexVerdict::Kind::kEeprom:
    case HexVerdict::Kind::kFuses:
      FUZZ_CHECK(verdict.line >= 1 && verdict.line <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
      break;
    case HexVerdict::Kind::kUnfinished:
      break;
  }
  for (const tamrik::Language language : {tamrik::Language::kRussian, tamrik::Language::kEnglish})
    FUZZ_CHECK(tamrik::HexFailureText(verdict, room, tamrik::Texts(language)).empty() ==
               (verdict.kind == HexVerdict::Kind::kFits));

  // The same file with CR LF line ends.
  std::string crlf;
  for (char c : text) {
    if (c == '\r') return 0;  // only files with LF ends alone are compared
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  FUZZ_CHECK(CheckHex(crlf, room) == verdict);
  return 0;
}
