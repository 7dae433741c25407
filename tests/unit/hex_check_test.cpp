#include "flash/hex_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "flash/board_table.h"

namespace tamrik {
namespace {

// One record with its checksum: ":" count address type data checksum.
std::string Record(std::uint32_t address, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  bytes.push_back(static_cast<std::uint8_t>(-sum));
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line = ":";
  for (std::uint8_t b : bytes) line += {kDigits[b >> 4], kDigits[b & 15]};
  return line + "\r\n";
}

constexpr const char* kEnd = ":00000001FF\r\n";

// Data from first up to (not including) after, 16 bytes a record, with extended linear address
// records where the address passes 64 KiB.
std::string Image(std::uint32_t first, std::uint32_t after) {
  std::string text;
  std::uint32_t base = 0;
  for (std::uint32_t a = first; a < after; a += 16) {
    if (a >> 16 != base) {
      base = a >> 16;
      text += Record(0, 0x04, {static_cast<std::uint8_t>(base >> 8), static_cast<std::uint8_t>(base)});
    }
    text += Record(a & 0xFFFF, 0x00, std::vector<std::uint8_t>(std::min<std::uint32_t>(16, after - a), 0x0C));
  }
  return text;
}

using Kind = HexVerdict::Kind;

TEST(CheckHex, GivesAVerdictPerFileAndRoom) {
  const std::string blink = Image(0, 1234) + kEnd;
  const std::string with_optiboot = Image(0, 1024) + Image(0x7E00, 0x8000) + kEnd;
  const std::string with_old_bootloader = Image(0, 1024) + Image(0x7800, 0x8000) + kEnd;
  const struct {
    const char* name;
    std::string text;
    std::uint32_t room;
    HexVerdict verdict;
  } cases[] = {
      {"a sketch on an Uno", blink, kOptibootRoom, {Kind::kFits, 1234, 0}},
      {"LF line ends, lower-case digits, blank lines", "\n:0400000001020304F2\n\n:00000001ff\n", kOptibootRoom,
       {Kind::kFits, 4, 0}},
      {"the Uno's whole room", Image(0, kOptibootRoom) + kEnd, kOptibootRoom, {Kind::kFits, 32256, 0}},
      {"31 008 bytes on a Nano", Image(0, 31008) + kEnd, kOldBootloaderRoom, {Kind::kTooLarge, 31008, 0}},
      {"31 008 bytes on a Nano 115200", Image(0, 31008) + kEnd, kOptibootRoom, {Kind::kFits, 31008, 0}},
      {"past the chip's flash", Image(0, 0x8010) + kEnd, kChipFlashBytes, {Kind::kTooLarge, 0x8010, 0}},
      {"beyond 64 KiB", Image(0x10000, 0x10010) + kEnd, kChipFlashBytes, {Kind::kTooLarge, 0x10010, 0}},
      {"an Uno file exported with its bootloader", with_optiboot, kOptibootRoom, {Kind::kWithBootloader, 32768, 0}},
      {"the same file on a Nano", with_optiboot, kOldBootloaderRoom, {Kind::kWithBootloader, 32768, 0}},
      {"a Nano file with the 2 KB bootloader", with_old_bootloader, kOldBootloaderRoom,
       {Kind::kWithBootloader, 32768, 0}},
      {"a hand-written line: the whole chip", with_optiboot, kChipFlashBytes, {Kind::kFits, 32768, 0}},
      {"a sketch that runs on into the bootloader's area", Image(0, 0x7E80) + kEnd, kOptibootRoom,
       {Kind::kTooLarge, 0x7E80, 0}},
      {"a line of text", "This is a note, not a firmware image.\r\n" + std::string(kEnd), kOptibootRoom,
       {Kind::kNotHex, 0, 1}},
      {"a line of text alone: no record cut short", "this is no Intel HEX file\n", kOptibootRoom,
       {Kind::kNotHex, 0, 1}},
      {"a whole record with a wrong checksum, last", ":0100100001EF", kOptibootRoom, {Kind::kNotHex, 0, 1}},
      {"a wrong checksum on line 2", Record(0, 0, {1}) + ":0100100001EF\r\n" + Record(0x20, 0, {1}) + kEnd,
       kOptibootRoom, {Kind::kNotHex, 0, 2}},
      {"a count that does not match the data", ":0300000001FC\r\n" + std::string(kEnd), kOptibootRoom,
       {Kind::kNotHex, 0, 1}},
      {"an unknown record type", Record(0, 0x06, {}) + kEnd, kOptibootRoom, {Kind::kNotHex, 0, 1}},
      {"no end record", Image(0, 64), kOptibootRoom, {Kind::kUnfinished, 0, 4}},
      {"cut in the middle of a record", Image(0, 64).substr(0, 50), kOptibootRoom, {Kind::kUnfinished, 0, 2}},
      {"empty", "", kOptibootRoom, {Kind::kUnfinished, 0, 0}},
      {"anything after the end record is not read", blink + "garbage\r\n", kOptibootRoom, {Kind::kFits, 1234, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckHex(c.text, c.room), c.verdict);
  }
}

TEST(CheckHex, SaysWhyAndWhatToDoInRussian) {
  const Texts ru(Language::kRussian);
  EXPECT_EQ(HexFailureText({Kind::kTooLarge, 31000, 0}, kOldBootloaderRoom, ru),
            "HEX-файл больше памяти платы: 31 000 из 30 720 байт.\nУменьшите скетч или проверьте тип платы.");
  EXPECT_EQ(HexFailureText({Kind::kWithBootloader, 32768, 0}, kOptibootRoom, ru),
            "HEX-файл с загрузчиком: возьмите файл без загрузчика.");
  EXPECT_EQ(HexFailureText({Kind::kNotHex, 0, 12}, kOptibootRoom, ru),
            "HEX-файл не Intel HEX: строка 12.\nУкажите HEX-файл, который собрал компилятор.");
  EXPECT_NE(HexFailureText({Kind::kUnfinished, 0, 3}, kOptibootRoom, ru), "");
  EXPECT_EQ(HexFailureText({Kind::kFits, 3, 0}, kOptibootRoom, ru), "");
}

TEST(CheckHex, SaysWhyAndWhatToDoInEnglish) {
  const Texts en(Language::kEnglish);
  EXPECT_EQ(HexFailureText({Kind::kTooLarge, 31000, 0}, kOldBootloaderRoom, en),
            "The HEX file is larger than the board's memory: 31 000 of 30 720 bytes.\n"
            "Make the sketch smaller or check the board type.");
  EXPECT_EQ(HexFailureText({Kind::kNotHex, 0, 12}, kOptibootRoom, en),
            "The HEX file is not Intel HEX: line 12.\nChoose the HEX file the compiler built.");
  EXPECT_EQ(SizeText(1234, 32256, en), "1 234 bytes of 32 256 (4 %)");
}

TEST(CheckHex, NumbersAreGroupedByThousands) {
  const struct {
    std::uint64_t n;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {999, "999"}, {1000, "1 000"}, {32256, "32 256"}, {1234567, "1 234 567"}};
  for (const auto& c : cases) EXPECT_EQ(GroupDigits(c.n), c.text);
  EXPECT_EQ(SizeText(1234, 32256, Texts(Language::kRussian)), "1 234 байт из 32 256 (4 %)");
  EXPECT_EQ(SizeText(32256, 32256, Texts(Language::kRussian)), "32 256 байт из 32 256 (100 %)");
  EXPECT_EQ(SizeText(0, 30720, Texts(Language::kRussian)), "0 байт из 30 720 (0 %)");
}

}  // namespace
}  // namespace tamrik
