/*
 * Sorts Intel HEX texts into verdicts (kind, size, line) and checks the words those verdicts are
 * told in. Small builders make records and whole images, and a table of cases runs them through
 * CheckHex against the room a board leaves for the sketch. A second reader, ReadAsAvrdude71,
 * models how avrdude takes the same bytes; a randomised test edits good files and compares the two
 * readings in both directions. The last tests give fixed verdicts and sizes to HexFailureText and
 * SizeText in Russian and English, so they need no HEX text at all.
 */
#include "flash/hex_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "flash/board_table.h"

namespace tamrik {
namespace {

// One record with its checksum: ":" count address type data checksum.
std::string Record(std::uint32_t address, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  // The count is cut to 8 bits and the address to 16: data may hold at most 255 bytes, and a
  // higher address needs an extended address record before this one.
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  // The checksum is the two's complement of the sum, so that all bytes of a record add up to 0
  // modulo 256. For count 04, address 0000, type 00 and data 01 02 03 04 the sum is 0x0E and the
  // checksum 0xF2.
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
  // Starting from base 0 keeps address records out of images below 64 KiB. Each call starts
  // afresh, so a low image joined after one above 64 KiB would still be read with the higher base.
  std::uint32_t base = 0;
  for (std::uint32_t a = first; a < after; a += 16) {
    if (a >> 16 != base) {
      base = a >> 16;
      text += Record(0, 0x04, {static_cast<std::uint8_t>(base >> 8), static_cast<std::uint8_t>(base)});
    }
    // The last record is shorter when the length is no multiple of 16: Image(0, 1234) gives 77
    // records of 16 bytes and one of 2, so 78 lines.
    text += Record(a & 0xFFFF, 0x00, std::vector<std::uint8_t>(std::min<std::uint32_t>(16, after - a), 0x0C));
  }
  return text;
}

using Kind = HexVerdict::Kind;

// The text in UTF-16 with its byte order mark.
std::string Utf16(std::string_view text) {
  std::string wide = "\xFF\xFE";
  // A zero high byte is right for ASCII text alone. The braces append two characters, so the zero
  // is kept instead of ending a string.
  for (char c : text) wide += {c, '\0'};
  return wide;
}

TEST(CheckHex, GivesAVerdictPerFileAndRoom) {
  const std::string blink = Image(0, 1234) + kEnd;
  // The gap between the sketch's end at 0x0400 and 0x7E00 matters: data that runs on without a gap
  // up to 0x7E80 is expected as kTooLarge, not as kWithBootloader.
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
      {"a 2 KB bootloader (0x7800-0x7F9F) checked for Optiboot's room",
       Image(0, 1024) + Image(0x7800, 0x7FA0) + kEnd, kOptibootRoom, {Kind::kWithBootloader, 0x7FA0, 0}},
      {"a large sketch apart from a 2 KB bootloader", Image(0, 0x7700) + Image(0x7800, 0x7FA0) + kEnd, kOptibootRoom,
       {Kind::kWithBootloader, 0x7FA0, 0}},
      {"a hand-written line: the whole chip", with_optiboot, kChipFlashBytes, {Kind::kFits, 32768, 0}},
      {"a sketch that runs on into the bootloader's area", Image(0, 0x7E80) + kEnd, kOptibootRoom,
       {Kind::kTooLarge, 0x7E80, 0}},
      {"a comment line, as avrdude passes it over", "; blink, built 12:00\r\n" + blink, kOptibootRoom,
       {Kind::kFits, 1234, 0}},
      {"text after a checksum", ":0400000001020304F2 ; the vectors\n:00000001FF end\n", kOptibootRoom,
       {Kind::kFits, 4, 0}},
      {"fields as strtoul reads them: a blank, a sign", ": 4000000+1020304F2\n:00000001FF\n", kOptibootRoom,
       {Kind::kFits, 4, 0}},
      {"a byte order mark before the first record", "\xEF\xBB\xBF" + blink, kOptibootRoom, {Kind::kSkipped, 0, 1}},
      {"blanks before a record", Record(0, 0, {1}) + "  " + Record(0x10, 0, {1}) + kEnd, kOptibootRoom,
       {Kind::kSkipped, 0, 2}},
      {"two records on one line", ":0400000001020304F2:00000001FF\n", kOptibootRoom, {Kind::kSkipped, 0, 1}},
      {"a record of 122 data bytes", Record(0, 0, std::vector<std::uint8_t>(122, 1)) + kEnd, kOptibootRoom,
       {Kind::kFits, 122, 0}},
      {"a record of 123 data bytes, longer than avrdude's line", Record(0, 0, std::vector<std::uint8_t>(123, 1)) + kEnd,
       kOptibootRoom, {Kind::kUnreadable, 0, 1}},
      {"a 122-byte record with a comment after it", Record(0, 0, std::vector<std::uint8_t>(122, 1)).substr(0, 255) +
       " ; notes\r\n" + kEnd, kOptibootRoom, {Kind::kFits, 122, 0}},
      {"an empty data record past the flash", Image(0, 64) + Record(0x8010, 0, {}) + kEnd, kChipFlashBytes,
       {Kind::kUnreadable, 0, 5}},
      {"an empty data record at the flash's end", Image(0, 64) + Record(0x8000, 0, {}) + kEnd, kChipFlashBytes,
       {Kind::kFits, 64, 0}},
      {"an empty data record at address 0", Record(0, 0, {}) + Image(0, 64) + kEnd, kChipFlashBytes,
       {Kind::kUnreadable, 0, 1}},
      {"an address record without its two bytes", Image(0, 16) + Record(0, 0x04, {0}) + kEnd, kOptibootRoom,
       {Kind::kNotHex, 0, 2}},
      {"EEPROM data, as avr-objcopy writes .eeprom", Image(0, 1234) + Record(0, 0x04, {0x00, 0x81}) +
       Record(0, 0, {1, 2, 3, 4}) + kEnd, kOptibootRoom, {Kind::kEeprom, 0, 80}},
      {"Ctrl+Z before the end record: the rest is not read", Image(0, 64) + "\x1A" + kEnd, kOptibootRoom,
       {Kind::kUnfinished, 0, 4}},
      {"a file in UTF-16, as Notepad saves \"Unicode\"", Utf16(":0400000001020304F2\r\n:00000001FF\r\n"),
       kOptibootRoom, {Kind::kSkipped, 0, 1}},
      {"CR alone between records", ":0400000001020304F2\r:00000001FF\r", kOptibootRoom, {Kind::kSkipped, 0, 1}},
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
    // EXPECT and not ASSERT, so that one wrong case does not hide those after it.
    EXPECT_EQ(CheckHex(c.text, c.room), c.verdict);
  }
}

// avrdude 7.1's reading of an Intel HEX file into the flash (fileio.c: ihex2b, ihex_readrec)
// written out plainly with the C library's own fgets and strtoul: a second reading, apart from
// the check's, that the check must agree with. The Windows C library's text mode comes first
// (CR LF read as LF, Ctrl+Z the end of the file).
struct AvrdudeReading {
  // Can be true without ended: a file with data that runs out before its end record is still
  // taken.
  bool ok = false;             // avrdude takes the file (its reader returns no error)
  bool ended = false;          // it came to the end record
  int failed_at = 0;           // the fgets line it failed on; 0 for "no valid record"
  std::uint32_t data_end = 0;  // the highest address a data byte went to, + 1
  bool stale_base = false;     // an address record of fewer than two bytes took its base from the record before
  bool empty_at_zero = false;  // an empty data record at address 0 (avrdude 7.3 fails on it)
};

struct IhexRecord {
  unsigned char reclen;
  // Wider than four hex digits need, since strtoul takes a sign: "-001" comes out here as
  // 0xFFFFFFFF.
  unsigned int loadofs;
  unsigned char rectyp;
  // A count is at most 255, so the loop that fills this cannot run past its end.
  unsigned char data[256];
  unsigned char cksum;
};

// Reads the record field by field and returns the checksum worked out from the fields (0 to 255),
// or -1 when a field is cut short or is no number. The caller compares the result with cksum, the
// one in the text. After -1 the record is partly overwritten.
int ReadRec(IhexRecord* ihex, const char* rec) {
  const int len = static_cast<int>(std::strlen(rec));
  int offset = 1;
  char buf[8];
  char* e = nullptr;
  // Leaves the judgement to strtoul, so " 4" and "+4" both count as 4. A field fails if nothing
  // was converted (e == buf) or something is left over (*e != 0), as in "4 ". buf has space for
  // the widest field, 4 characters, and its zero.
  const auto field = [&](int width, unsigned long& value) {
    if (offset + width > len) return false;
    for (int i = 0; i < width; ++i) buf[i] = rec[offset++];
    buf[width] = 0;
    value = std::strtoul(buf, &e, 16);
    return !(e == buf || *e != 0);
  };
  unsigned long v = 0;
  if (!field(2, v)) return -1;
  ihex->reclen = static_cast<unsigned char>(v);
  if (!field(4, v)) return -1;
  ihex->loadofs = static_cast<unsigned int>(v);
  if (!field(2, v)) return -1;
  ihex->rectyp = static_cast<unsigned char>(v);
  auto cksum = static_cast<unsigned char>(ihex->reclen + ((ihex->loadofs >> 8) & 0xff) + (ihex->loadofs & 0xff) + ihex->rectyp);
  for (int j = 0; j < ihex->reclen; ++j) {
    if (!field(2, v)) return -1;
    ihex->data[j] = static_cast<unsigned char>(v);
    cksum = static_cast<unsigned char>(cksum + ihex->data[j]);
  }
  // Reading stops after this field, so text behind the checksum does no harm to the record.
  if (!field(2, v)) return -1;
  ihex->cksum = static_cast<unsigned char>(v);
  // The minus works on an int, and the mask brings the result back to one byte: a sum of 0x0E
  // gives 0xF2.
  return -cksum & 0xff;
}

AvrdudeReading ReadAsAvrdude71(std::string_view file) {
  file = file.substr(0, file.find('\x1A'));
  std::string text;
  // Drops a CR just before an LF and keeps a lone one, so records parted by CR alone make a single
  // line, of which ReadRec reads the first record.
  for (std::size_t i = 0; i < file.size(); ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) text += file[i];
  AvrdudeReading out;
  // fmemopen may refuse a size of 0, so an empty text returns here with ok still false.
  if (text.empty()) return out;
  FILE* in = fmemopen(text.data(), text.size(), "r");
  // fgets puts at most 255 characters here, so a longer line comes in pieces, each counted in
  // lineno.
  char buffer[256];
  // maxaddr counts empty data records too, data_end does not: an empty record at 0x0010 raises
  // maxaddr to 16 and leaves data_end as it was.
  unsigned int baseaddr = 0, maxaddr = 0;
  int lineno = 0;
  // Lives outside the loop, so bytes of an earlier record stay in data; short address records
  // below take their base from them.
  IhexRecord ihex{};
  const auto fail = [&] {
    out.failed_at = lineno;
    std::fclose(in);
    return out;
  };
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    ++lineno;
    int len = static_cast<int>(std::strlen(buffer));
    if (len > 0 && buffer[len - 1] == '\n') buffer[--len] = 0;
    // Passes over comments, blank lines and the later pieces of a long line, unless such a piece
    // itself starts with a colon.
    if (buffer[0] != ':') continue;
    const int rc = ReadRec(&ihex, buffer);
    if (rc < 0 || rc != ihex.cksum) return fail();
    switch (ihex.rectyp) {
      case 0: {
        // The limit lets an empty record at 0x8000 through, since 32768 + 0 is not above it, but
        // not one at 0x8010.
        const unsigned int nextaddr = ihex.loadofs + baseaddr;
        // avrdude's own sum wraps past 4 GiB and writes far outside its buffer: a failure too.
        if (std::uint64_t{nextaddr} + ihex.reclen > 32768) return fail();
        if (ihex.reclen == 0 && nextaddr == 0) out.empty_at_zero = true;
        if (ihex.reclen > 0 && nextaddr + ihex.reclen > out.data_end) out.data_end = nextaddr + ihex.reclen;
        if (nextaddr + ihex.reclen > maxaddr) maxaddr = nextaddr + ihex.reclen;
        break;
      }
      case 1:
        // The end record settles the result at once: ok holds even with no data before it, and
        // later lines are not read.
        out.ok = out.ended = true;
        std::fclose(in);
        return out;
      case 2:
      case 4:
        // After a record of 0x0C bytes, an address record with the one byte 00 finds 0x0C still in
        // data[1], and the base becomes 0x0C0000.
        if (ihex.reclen < 2) out.stale_base = true;
        // Type 2 holds a segment, counted in 16 bytes, and type 4 the upper 16 bits: 10 00 in type
        // 2 and 00 01 in type 4 both give 0x10000.
        baseaddr = static_cast<unsigned int>((ihex.data[0] << 8 | ihex.data[1]) << (ihex.rectyp == 2 ? 4 : 16));
        break;
      // Start address records: their checksum was tested above, and they place no data.
      case 3:
      case 5:
        break;
      default:
        return fail();
    }
  }
  std::fclose(in);
  out.ok = maxaddr != 0;  // otherwise "no valid record found"
  return out;
}

// The check against avrdude's reading, on the table's files and on files made from good ones
// by random edits (a fixed seed): what the check passes avrdude reads whole, with the same
// size; what avrdude fails on the check refuses, at the line avrdude names or after it; and
// what avrdude reads whole to its end record the check passes, unless a record was passed
// over or the check knows a later avrdude fails on it.
TEST(CheckHex, AgreesWithAvrdudesOwnReading) {
  std::mt19937 random(27);
  // n must not be 0, or n - 1 wraps to the largest size.
  const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  // Besides digits this has what strtoul accepts (blank, sign, x), line ends, Ctrl+Z and a zero.
  // The written \0 can be drawn, as sizeof - 1 takes off the terminator alone; a character listed
  // twice comes up twice as often.
  static constexpr char kAlphabet[] = "0123456789ABCDEFabcdef:;  \t\r\n\n+-xX\x1A\xEF\0";
  int fits = 0, refused_with_avrdude = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (below(4) == 0) text += "; a comment\n";
    if (below(3) == 0) text += Record(0, 0x04, {0, 0});
    text += Image(0, 1 + static_cast<std::uint32_t>(below(120)));
    if (below(5) == 0) text += Record(static_cast<std::uint32_t>(below(0x10000)), 0, {});
    // 118 to 125 data bytes make records of 247 to 261 characters, on both sides of the 255 that
    // fgets takes. The cut at 250 to 279 removes the end of some; where the CR LF survives, the
    // added \n makes a blank line.
    if (below(4) == 0)  // about as long as avrdude 7.1 reads a line
      text += Record(0x100, 0, std::vector<std::uint8_t>(118 + below(8), 0x5A)).substr(0, 250 + below(30)) + "\n";
    text += kEnd;
    for (std::size_t edits = below(4); edits > 0; --edits) {
      // At most three edits meet a text of more than 13 characters, so its size stays above 0, as
      // below needs.
      const std::size_t at = below(text.size());
      switch (below(3)) {
        case 0: text.insert(at, 1, kAlphabet[below(sizeof kAlphabet - 1)]); break;
        case 1: text.erase(at, 1); break;
        default: text[at] = kAlphabet[below(sizeof kAlphabet - 1)]; break;
      }
    }
    // The room is the whole chip, so that both readings stop at the same 32768 bytes.
    const HexVerdict v = CheckHex(text, kChipFlashBytes);
    const AvrdudeReading r = ReadAsAvrdude71(text);
    bool has_long_line = false;  // read by avrdude in pieces, each counted as a line
    for (std::size_t from = 0, line_end; from <= text.size(); from = line_end + 1) {
      // On the last line find gives npos; min turns it into the text's end, and from then steps
      // past the size and ends the loop.
      line_end = std::min(text.find('\n', from), text.size());
      // 254 characters and their \n just fill one fgets call, so the bound marks a line slightly
      // early; that costs no more than a skipped comparison of line numbers.
      has_long_line = has_long_line || line_end - from >= 254;
    }
    SCOPED_TRACE(testing::PrintToString(text));
    switch (v.kind) {
      case Kind::kFits:
        ++fits;
        ASSERT_TRUE(r.ok && r.ended);
        ASSERT_EQ(r.data_end, v.size);
        break;
      case Kind::kNotHex:
      case Kind::kUnreadable:
        // A refusal needs a ground: avrdude fails too, a base came from leftover bytes, or an
        // empty record stands at address 0.
        ASSERT_TRUE(!r.ok || r.stale_base || r.empty_at_zero);
        // With a long line the count of pieces runs ahead of the text's own lines, so the two
        // numbers cannot be compared.
        if (!r.ok && !has_long_line) {
          ASSERT_LE(r.failed_at, static_cast<int>(v.line));
        }
        break;
      case Kind::kTooLarge:
      case Kind::kEeprom:
        ASSERT_FALSE(r.ok);
        break;
      case Kind::kUnfinished:
        // This tests ended and not ok, because avrdude takes a file with data even when its end
        // record is missing.
        ASSERT_FALSE(r.ended);
        break;
      // Nothing is asserted here: avrdude passes over a line without a leading colon and may then
      // finish or fail on a later one.
      case Kind::kSkipped:
      case Kind::kWithBootloader:
        break;
    }
    if (!r.ok) ++refused_with_avrdude;
    // The other direction: a full reading by avrdude leaves room for two verdicts. A
    // kWithBootloader, which the switch lets through, is caught here.
    if (r.ok && r.ended && !r.stale_base && !r.empty_at_zero) {
      ASSERT_TRUE(v.kind == Kind::kFits || v.kind == Kind::kSkipped) << static_cast<int>(v.kind);
    }
  }
  // Both counts guard against an idle test: if the edits broke nearly every file, or hardly one,
  // the assertions above would pass while comparing little.
  EXPECT_GT(fits, 1000) << "the edits leave enough good files";
  EXPECT_GT(refused_with_avrdude, 1000);
}

TEST(CheckHex, SaysWhyAndWhatToDoInRussian) {
  const Texts ru(Language::kRussian);
  // 31 000 is the verdict's size and 30 720 the room passed beside it, both grouped by thousands.
  EXPECT_EQ(HexFailureText({Kind::kTooLarge, 31000, 0}, kOldBootloaderRoom, ru),
            "HEX-файл больше памяти платы: 31 000 из 30 720 байт.\nУменьшите скетч или проверьте тип платы.");
  EXPECT_EQ(HexFailureText({Kind::kWithBootloader, 32768, 0}, kOptibootRoom, ru),
            "HEX-файл с загрузчиком: возьмите файл без загрузчика.");
  EXPECT_EQ(HexFailureText({Kind::kNotHex, 0, 12}, kOptibootRoom, ru),
            "HEX-файл не Intel HEX: строка 12.\nУкажите HEX-файл, который собрал компилятор.");
  EXPECT_EQ(HexFailureText({Kind::kUnreadable, 0, 7}, kOptibootRoom, ru),
            "HEX-файл: avrdude не прочтёт строку 7.\nУкажите HEX-файл, который собрал компилятор.");
  EXPECT_EQ(HexFailureText({Kind::kSkipped, 0, 1}, kOptibootRoom, ru),
            "HEX-файл: avrdude пропустит запись в строке 1.\nУберите знаки перед «:» (пробелы, метку BOM); каждую "
            "запись — с новой строки.");
  EXPECT_EQ(HexFailureText({Kind::kEeprom, 0, 80}, kOptibootRoom, ru),
            "HEX-файл с данными EEPROM: строка 80.\nВозьмите HEX-файл без EEPROM (avr-objcopy -R .eeprom).");
  EXPECT_EQ(HexFailureText({Kind::kNotHex, 0, 1234}, kOptibootRoom, ru),
            "HEX-файл не Intel HEX: строка 1234.\nУкажите HEX-файл, который собрал компилятор.")
      << "a line number is not grouped";
  // Holds just that there is a text, so its wording may change without breaking the test.
  EXPECT_NE(HexFailureText({Kind::kUnfinished, 0, 3}, kOptibootRoom, ru), "");
  EXPECT_EQ(HexFailureText({Kind::kFits, 3, 0}, kOptibootRoom, ru), "");
}

TEST(CheckHex, SaysWhyAndWhatToDoInEnglish) {
  const Texts en(Language::kEnglish);
  EXPECT_EQ(HexFailureText({Kind::kTooLarge, 31000, 0}, kOldBootloaderRoom, en),
            "The HEX file does not fit in the board's flash: 31,000 bytes, 30,720 available.\n"
            "Make the sketch smaller or check the board type.");
  EXPECT_EQ(HexFailureText({Kind::kNotHex, 0, 12}, kOptibootRoom, en),
            "The file is not in Intel HEX format: line 12.\nSelect the HEX file the compiler produced.");
  EXPECT_EQ(HexFailureText({Kind::kSkipped, 0, 1234}, kOptibootRoom, en),
            "avrdude would skip the record on line 1234 of the HEX file.\nRemove anything before the \":\" "
            "(spaces, a byte order mark) and put each record on its own line.")
      << "a line number is not grouped";
}

// What a flashed file takes of the board's room, its numbers as each language writes them.
TEST(CheckHex, TheSizeIsWrittenAsTheLanguageWritesNumbers) {
  const Texts ru(Language::kRussian), en(Language::kEnglish);
  // Percentages are rounded to the nearest whole: 1234 of 32256 is (123400 + 16128) / 32256 = 4,
  // and 999 of 1000 is (99900 + 500) / 1000 = 100, so 100 % need not mean a full room.
  const struct {
    std::uint32_t size, room;
    const char* russian;
    const char* english;
  } cases[] = {
      {1234, 32256, "1 234 байт из 32 256 (4 %)", "1,234 bytes of 32,256 (4%)"},
      {31008, 32256, "31 008 байт из 32 256 (96 %)", "31,008 bytes of 32,256 (96%)"},
      {32256, 32256, "32 256 байт из 32 256 (100 %)", "32,256 bytes of 32,256 (100%)"},
      {0, 30720, "0 байт из 30 720 (0 %)", "0 bytes of 30,720 (0%)"},
      {999, 1000, "999 байт из 1 000 (100 %)", "999 bytes of 1,000 (100%)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(SizeText(c.size, c.room, ru), c.russian);
    EXPECT_EQ(SizeText(c.size, c.room, en), c.english);
    // The table's own "%" after the percentage is written as Texts::Percent writes it.
    for (const Texts* texts : {&ru, &en}) {
      // Adding half the room before the division does the rounding, and 64 bits keep size * 100
      // from wrapping. The room must not be 0.
      const std::uint64_t percent = (std::uint64_t{c.size} * 100 + c.room / 2) / c.room;
      EXPECT_TRUE(SizeText(c.size, c.room, *texts).ends_with("(" + texts->Percent(percent) + ")"));
    }
  }
}

}  // namespace
}  // namespace tamrik
