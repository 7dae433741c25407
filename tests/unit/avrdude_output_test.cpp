/*
 * Checks how avrdude's console text is turned into what a flash run needs to know: the phase and
 * percentage of the bar, the line that says why a run failed, and whether the programmer answered.
 * Most tests feed one AvrdudeOutputReader per case, often in pieces that cut through lines and
 * bars, and then read its state, which must not depend on where the cuts fall. The samples and
 * literal texts cover the wording of several avrdude versions. IsErrorLine and AvrdudeVersion are
 * tested on their own, since they take a text and need no reader.
 */
#include "flash/avrdude_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/test_data.h"

namespace tamrik {
namespace {

using testing::AvrdudeSample;

// Gives phase and percentage as one comparable text: the write at 20 % is "1:20", the verify at 20
// % is "2:20".
std::string ProgressString(const FlashProgress& p) {
  return std::to_string(static_cast<int>(p.phase)) + ":" + std::to_string(p.percent);
}

TEST(AvrdudeOutput, TheBarIsReadByteByByteAndTheVerifyFollowsTheWrite) {
  const std::string text =
      "avrdude: Device signature = 0x1e950f (probably m328p)\n"
      "Reading | ################################################## | 100% 0.00s\n\n"
      "avrdude: writing flash (924 bytes):\n\n"
      "Writing | ################################################## | 100% 0.52s\n\n"
      "avrdude: verifying ...\n"
      "Reading | ################################################## | 100% 0.33s\n\n"
      "avrdude done.  Thank you.\n";
  AvrdudeOutputReader reader;
  std::vector<std::string> seen;
  for (char c : text) {
    // The view points at the loop variable, so its byte may be read only until Feed returns.
    reader.Feed(std::string_view(&c, 1));
    const std::string now = ProgressString(reader.progress());
    // Most bytes change nothing, so only a new value is kept. Each "#" is worth 2 %, which gives
    // 51 values per phase from 0 to 100; a skipped or repeated step, or a fall back to an earlier
    // phase, would show up in the list.
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  std::vector<std::string> expected = {"0:0"};  // the signature read counts as no phase
  for (int p = 0; p <= 100; p += 2) expected.push_back("1:" + std::to_string(p));
  for (int p = 0; p <= 100; p += 2) expected.push_back("2:" + std::to_string(p));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(reader.reason(), "");
}

// Plain "first error" holds only until the board answers: the line "AVR device initialized" drops
// an earlier reason, so a failed first attempt does not hide a later verification error, while an
// error after that line counts even if it has the same words as the dropped one. The reason comes
// without its "\r", and a last line that has not ended can be the reason too.
TEST(AvrdudeOutput, TheReasonIsTheFirstErrorLine) {
  const struct {
    const char* name;
    const char* text;
    const char* reason;
  } cases[] = {
      {"no board",
       "avrdude: stk500_recv(): programmer is not responding\r\n"
       "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\r\n\r\navrdude done.  Thank you.\r\n",
       "avrdude: stk500_recv(): programmer is not responding"},
      {"missing file",
       "avrdude: reading input file \"C:\\x.hex\"\navrdude: can't open input file C:\\x.hex: No such file or "
       "directory\navrdude: read from file 'C:\\x.hex' failed\n\navrdude done.  Thank you.\n",
       "avrdude: can't open input file C:\\x.hex: No such file or directory"},
      {"unfinished last line", "avrdude: ser_open(): can't open device \"\\\\.\\COM9\"",
       "avrdude: ser_open(): can't open device \"\\\\.\\COM9\""},
      {"nothing wrong", "avrdude: 924 bytes of flash verified\n\navrdude done.  Thank you.\n", ""},
      {"answered at the second attempt, then the verify failed: the failure is the reason",
       "avrdude: stk500_recv(): programmer is not responding\r\n"
       "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\r\n"
       "avrdude: AVR device initialized and ready to accept instructions\r\n"
       "avrdude: verification error, first mismatch at byte 0x0000\r\n",
       "avrdude: verification error, first mismatch at byte 0x0000"},
      {"the board silent in the write after it answered: that silence is the reason",
       "avrdude: AVR device initialized and ready to accept instructions\r\nWriting | ####\r\n"
       "avrdude: stk500_recv(): programmer is not responding\r\n",
       "avrdude: stk500_recv(): programmer is not responding"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AvrdudeOutputReader reader;
    reader.Feed(c.text);
    EXPECT_EQ(reader.reason(), c.reason);
  }
}

// Real avrdude output (the Windows build under Wine, its error stream a pipe, as a hidden run
// sees it), fed in small pieces as a pipe delivers it.
TEST(AvrdudeOutput, RealOutputGivesTheLineThatSaysWhy) {
  const struct {
    const char* sample;
    // The "success" sample has a reason as well, although its verify reached 100 %, so a non-empty
    // reason does not by itself mean that the run failed.
    const char* reason;
    // An empty pair of braces is the starting state: no write or verify bar was seen before the
    // output ended.
    FlashProgress last;
  } cases[] = {
      {"success", "avrdude main() error: Yikes!  Invalid device signature.", {FlashPhase::kVerifying, 100}},
      {"no_board", "avrdude stk500_recv() error: programmer is not responding", {}},
      {"no_port", "avrdude ser_open() error: cannot open port \\\\.\\COM9: File not found.", {}},
      {"missing_hex",
       "avrdude ioerror() OS error: file C:\\firmware\\missing.hex is not readable: No such file or directory", {}},
      {"not_hex", "avrdude ihex2b() error: no valid record found in Intel Hex file C:\\firmware\\notes.hex", {}},
      {"too_large", "avrdude ihex2b() error: address 0x8010 out of range at line 2050 of C:\\firmware\\too_large.hex",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string text = AvrdudeSample(c.sample);
    ASSERT_FALSE(text.empty());
    AvrdudeOutputReader reader;
    // Seven bytes cut the text in the middle of words, line ends and bars; substr shortens the
    // last piece to what is left.
    for (std::size_t at = 0; at < text.size(); at += 7) reader.Feed(std::string_view(text).substr(at, 7));
    EXPECT_EQ(reader.reason(), c.reason);
    EXPECT_EQ(reader.progress(), c.last);
  }
}

// Whether a run may go on at the board's twin speed: only when nothing answered avrdude's first
// attempt, before any other failure and before any sign of the programmer.
TEST(AvrdudeOutput, OnlyAnUnansweredFirstAttemptCallsForTheOtherSpeed) {
  // The two answers are separate, not opposites. With "no_port" both are false, since the
  // programmer was never tried; after a silent first attempt and a good second one both are true.
  // A garbled reply such as resp=0x30 counts as unanswered, just like silence. Unlike the reason,
  // this verdict waits for the end of the line: "programmer is not resp" decides nothing yet.
  const struct {
    const char* name;
    std::string text;
    bool unanswered;
    bool answered;  // at any attempt
  } cases[] = {
      {"success", AvrdudeSample("success"), false, true},
      {"no_board: silence at this speed", AvrdudeSample("no_board"), true, false},
      {"no_port", AvrdudeSample("no_port"), false, false},
      {"busy_port", AvrdudeSample("busy_port"), false, false},
      {"missing_hex", AvrdudeSample("missing_hex"), false, false},
      {"not_hex", AvrdudeSample("not_hex"), false, true},
      {"too_large", AvrdudeSample("too_large"), false, true},
      {"no_config", AvrdudeSample("no_config"), false, false},
      {"board_killed: silence after the programmer answered", AvrdudeSample("board_killed"), false, true},
      {"the first line of the first attempt is enough",
       "         Overriding Baud Rate          : 57600\r\navrdude stk500_recv() error: programmer is not responding\r\n",
       true, false},
      {"without -v, as 7.1 words it then",
       "avrdude error: programmer is not responding\r\navrdude warning: attempt 1 of 10: not in sync: resp=0x00\r\n",
       true, false},
      {"a garbled answer at the wrong speed",
       "avrdude stk500_getsync() warning: attempt 1 of 10: not in sync: resp=0x30\r\n", true, false},
      {"not yet: the line has not ended", "avrdude stk500_recv() error: programmer is not resp", false, false},
      {"answered at the second attempt: the first report stands, the answer is seen",
       "avrdude warning: attempt 1 of 10: not in sync: resp=0x00\r\n"
       "avrdude: AVR device initialized and ready to accept instructions\r\n",
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases expect false twice, which is also what a reader with nothing to read would
    // give, so an empty sample would pass unnoticed.
    ASSERT_FALSE(c.text.empty());
    AvrdudeOutputReader reader;
    for (std::size_t at = 0; at < c.text.size(); at += 5) reader.Feed(std::string_view(c.text).substr(at, 5));
    EXPECT_EQ(reader.unanswered(), c.unanswered);
    EXPECT_EQ(reader.answered(), c.answered);
  }
}

// Each version's own marks tell errors from warnings and information; 6.3 marks nothing, so
// its words decide, and never the words of a path.
TEST(AvrdudeOutput, ErrorLinesInEachVersionsForm) {
  // The word "failed" shows the difference: after the quoted path in "read from file '...' failed"
  // it makes the line an error, but inside the folder name "failed builds" or the file name
  // "failed.hex" it does not. Where a version writes "error" or "warning" ahead of the message,
  // that mark decides, so "not in sync" under a warning is no error.
  const struct {
    const char* line;
    bool error;
  } cases[] = {
      {"avrdude.exe: stk500_recv(): programmer is not responding", true},  // 6.3
      {"avrdude.exe: stk500_cmd(): programmer is out of sync", true},
      {"avrdude.exe: don't know how to deal with rectype=7 at line 3 of C:\\x.hex", true},
      {"avrdude.exe: read from file 'C:\\failed builds\\x.hex' failed", true},
      {"avrdude.exe: reading input file \"C:\\failed builds\\x.hex\"", false},
      {"avrdude.exe: Device signature = 0x000000 (retrying)", false},
      {"avrdude.exe done.  Thank you.", false},
      {"avrdude error: programmer is not responding", true},  // 7.x
      {"avrdude stk500_recv() error: programmer is not responding", true},
      {"avrdude OS error: file C:\\x.hex is not readable: No such file or directory", true},
      {"avrdude ioerror() OS error: file C:\\x.hex is not readable", true},
      {"avrdude stk500_getsync() warning: attempt 1 of 10: not in sync: resp=0x00", false},
      {"avrdude main() warning: System wide configuration file version ()", false},
      {"avrdude: reading input file C:\\failed builds\\x.hex for flash", false},
      {"avrdude: processing -U flash:w:C:\\failed builds\\x.hex:i", false},
      {"avrdude: 218 bytes of flash verified", false},
      {"Error: programmer is not responding", true},  // 8.x
      {"OS error: file x.hex is not readable: No such file or directory", true},
      {"Error stk500_recv() stk500.c 79: programmer is not responding", true},
      {"Warning: attempt 1 of 10: not in sync: resp=0x00", false},
      {"Reading 218 bytes for flash from input file failed.hex", false},
      {"avrdude.exe: input file failed.hex auto detected as Intel Hex", false},  // 6.3, a relative name
      {"avrdude.exe: input file builds/failed/x.hex auto detected as Intel Hex", false},
      {"Avrdude done.  Thank you.", false},
      {"        checksum=0x4e, computed checksum=0x4d", false},  // a detail of the line before
      {" ***failed;", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsErrorLine(c.line), c.error) << c.line;
}

// 6.3 writes an error on the line of the bar it interrupts: the bar ends where its "#" do, and
// the error is a line of its own, the reason, wherever the pipe cut the stream.
TEST(AvrdudeOutput, AnErrorGluedToABarIsALineOfItsOwn) {
  // Ten "#" make 20 %, and the "a" right after them must end the bar and begin a new line. The
  // later "write error" is a consequence and must not replace the first reason. No "AVR device
  // initialized" line occurs here, so the write itself has to count as the sign that the board
  // answered.
  const std::string text =
      "avrdude.exe: writing flash (30720 bytes):\r\n\r\nWriting | ##########avrdude.exe: stk500_recv(): "
      "programmer is not responding\r\navrdude.exe: ser_send(): write error: sorry no info avail\r\n";
  // The small pieces cut the glued line at different places, while 1000 is longer than the text
  // and hands it over in one call; the results must be the same.
  for (std::size_t piece : {1u, 3u, 11u, 1000u}) {
    SCOPED_TRACE(piece);
    AvrdudeOutputReader reader;
    for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(std::string_view(text).substr(at, piece));
    EXPECT_EQ(reader.reason(), "avrdude.exe: stk500_recv(): programmer is not responding");
    EXPECT_EQ(reader.progress(), (FlashProgress{FlashPhase::kWriting, 20}));
    EXPECT_FALSE(reader.unanswered()) << "the board had answered";
  }
}

// The number is found after "Version" or "version" and ends at a comma or at the line end, with
// the blank line before the banner skipped. With no banner, or a banner cut off before its number,
// the result is empty rather than a guess.
TEST(AvrdudeOutput, TheVersionIsReadFromTheBanner) {
  const struct {
    const char* output;
    const char* version;
  } cases[] = {
      {"\r\navrdude.exe: Version 6.3, compiled on Dec 16 2016 at 13:33:19\r\n", "6.3"},
      {"\r\navrdude: Version 7.1\r\n         Copyright the AVRDUDE authors;\r\n", "7.1"},
      {"Avrdude version 8.1\r\nCopyright see https://github.com/avrdudes/avrdude/blob/main/AUTHORS\r\n", "8.1"},
      {"avrdude error: programmer is not responding\r\n", ""},  // without -v there is no banner
      {"avrdude: Version", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AvrdudeVersion(c.output), c.version) << c.output;
}

TEST(AvrdudeOutput, AFloodKeepsTheReaderSmall) {
  AvrdudeOutputReader reader;
  const std::string chunk(1 << 20, 'x');
  // The 8 MiB hold no line end, so they are one line that keeps growing; the reader has to drop
  // the excess and still recognise the next line.
  for (int i = 0; i < 8; ++i) reader.Feed(chunk);
  reader.Feed("\nWriting | ##");
  // The leading "\n" closes the bar's line, so that the error starts on its own.
  reader.Feed("\nerror: " + std::string(1000, 'e') + "\n");
  EXPECT_EQ(reader.progress(), (FlashProgress{FlashPhase::kWriting, 4})) << "the bar after the flood is read";
  // The limit covers the whole line: "error: " takes 7 bytes of it and the rest is filled with
  // "e". This needs a limit below the 1007 bytes fed.
  EXPECT_EQ(reader.reason(), "error: " + std::string(AvrdudeOutputReader::kMaxLineBytes - 7, 'e'))
      << "a line keeps its beginning only";
}

}  // namespace
}  // namespace tamrik
