/*
 * Checks the way from avrdude's output to the text a user reads about a failure.
 * AvrdudeOutputReader is fed the output and keeps a reason line, the progress and whether the
 * board stayed silent; AdviceFor turns the reason into a text id or nothing; ExplainReason joins
 * the advice's text with the reason. The first and third tests send stored output through the
 * reader, the second hands single lines straight to AdviceFor, and the last checks the joined text
 * in both languages.
 */
#include "flash/failure_advice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "doubles/test_data.h"
#include "flash/avrdude_output.h"

namespace tamrik {
namespace {

using testing::AvrdudeSample;
using testing::AvrdudeTranscript;

// These are positions in kFailureAdvice, so adding, removing or moving a row there means
// renumbering here. kNone is no position: it marks a reason for which no advice is expected.
constexpr int kPort = 0, kBoard = 1, kMissingFile = 2, kTooLarge = 3, kNotHex = 4, kOtherConfig = 5, kConfig = 6,
              kPortSettings = 7, kProgrammer = 8, kNone = -1;

// Gives a row constant the form AdviceFor returns, so the two compare directly and "no advice" is
// an ordinary expected value.
std::optional<TextId> Advice(int row) {
  // The test for kNone comes first because -1 must never reach at(). The explicit optional gives
  // both branches one type; nullopt and a bare TextId have none in common, and the expression
  // would not compile.
  return row == kNone ? std::nullopt : std::optional<TextId>(kFailureAdvice.at(row).advice);
}

// The reason line the tool takes from real avrdude output gets the advice for that failure.
TEST(FailureAdvice, RealFailuresGetTheirAdvice) {
  // Several failures share a row: a busy port gets the same advice as an absent one, and
  // board_killed the same as no_board. no_config expects the programmer's advice, not the
  // configuration file's.
  const struct {
    const char* sample;
    int row;
  } cases[] = {
      {"no_board", kBoard},       {"no_port", kPort},     {"missing_hex", kMissingFile}, {"not_hex", kNotHex},
      {"too_large", kTooLarge},   {"busy_port", kPort},   {"no_config", kProgrammer},    {"board_killed", kBoard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string text = AvrdudeSample(c.sample);
    // An empty sample would otherwise look like a wrong reason or wrong advice. ASSERT leaves the
    // whole test, so the samples after it are not tried either.
    ASSERT_FALSE(text.empty());
    // A new reader for each sample, since it gathers state as it is fed and a reason from the
    // sample before must not count for this one.
    AvrdudeOutputReader reader;
    reader.Feed(text);
    EXPECT_EQ(AdviceFor(reader.reason()), Advice(c.row)) << reader.reason();
  }
}

// Lines of other avrdude versions and of other failures, as users report them.
TEST(FailureAdvice, OtherVersionsAndUnknownReasons) {
  // The rows hold near-twins that a changed pattern can easily confuse. "cannot open port" is the
  // port's failure, but "unable to open port ... for programmer" is the board's. "out of range"
  // means a file too large in an address line, yet not after ser_open(), nor as part of a file
  // name. Run all of them after any change to kFailureAdvice or to the order in which it is
  // searched.
  const struct {
    const char* line;
    int row;
  } cases[] = {
      {"avrdude: ser_open(): can't open device \"\\\\.\\COM9\": The system cannot find the file specified.", kPort},
      {"avrdude ser_open() error: cannot open port \\\\.\\COM3: Access is denied.", kPort},
      // 7.3 and 8.x after sync attempts nothing answered rightly: the port itself had opened.
      {"Error: unable to open port \\\\.\\COM3 for programmer stk500v1", kBoard},
      {"avrdude main() error: unable to open port \\\\.\\COM3 for programmer stk500v1", kBoard},
      {"avrdude.exe: stk500_cmd(): programmer is out of sync", kBoard},
      {"Error: programmer is out of sync", kBoard},
      {"avrdude.exe: stk500_getsync(): can't communicate with device: resp=0x14", kBoard},
      {"avrdude stk500_getsync() error: cannot communicate with device: resp=0x14", kBoard},
      {"OS error: file missing.hex is not readable: No such file or directory", kMissingFile},
      {"avrdude.exe: invalid record at line 2 of \"C:\\fw\\x.hex\"", kNotHex},
      {"Error: invalid record at line 2 of x.hex", kNotHex},
      {"avrdude.exe: don't know how to deal with rectype=7 at line 3 of C:\\x.hex", kNotHex},
      // 7.3 names the record "Intel Hex": the size is what is wrong.
      {"avrdude error: Intel Hex record [0x8000, 0x800f] out of range [0x0000, 0x7fff]", kTooLarge},
      // avrdude.conf of another version.
      {"Error: unknown token [C:\\avrdude\\avrdude.conf:399]", kOtherConfig},
      {"Error: unable to locate AVR XMEGA family common values's data in multi-memory address space", kOtherConfig},
      {"avrdude.exe: error reading system wide configuration file \"C:\\avrdude\\avrdude.conf\"", kOtherConfig},
      {"avrdude main() warning: System wide configuration file version ()", kOtherConfig},
      {"avrdude: stk500_recv(): programmer is not responding", kBoard},
      {"avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x3f", kBoard},
      {"avrdude main() error: unable to open programmer stk500v1 on port \\\\.\\COM3", kBoard},
      {"avrdude: can't open input file C:\\x.hex: No such file or directory", kMissingFile},
      {"avrdude: ERROR: No valid record found in Intel Hex file \"C:\\notes.hex\"", kNotHex},
      {"avrdude: ERROR: address 0x8010 out of range at line 2050 of C:\\big.hex", kTooLarge},
      {"avrdude: can't open config file \"C:\\avrdude\\avrdude.conf\": No such file or directory", kConfig},
      // Words of a path or a name never choose the advice.
      {"avrdude: can't open input file C:\\Users\\me\\Arduino for programmers\\x.hex: No such file or directory",
       kMissingFile},
      {"avrdude OS error: file C:\\fw\\not responding\\x.hex is not readable: No such file or directory", kMissingFile},
      {"avrdude: ser_open(): can't open device \"\\\\.\\COM3\": out of range", kPort},
      {"avrdude.exe: invalid record at line 2 of out.of.range.hex", kNotHex},
      // Opened but not understood (an unreadable one says "cannot open config file" first).
      {"avrdude error: unable to process system wide configuration file C:\\avrdude\\avrdude.conf", kOtherConfig},
      {"avrdude main() error: cannot open config file C:\\???\\avrdude.conf: No such file or directory", kConfig},
      // The port opened but refused its settings (7.1's words, then 6.3's): no other program holds it.
      {"avrdude ser_open() error: cannot set com-state for \\\\.\\COM3", kPortSettings},
      {"avrdude: ser_open(): can't set com-state for \"\\\\.\\COM3\"", kPortSettings},
      {"avrdude ser_open() error: cannot set buffers for \\\\.\\COM3", kPortSettings},
      {"avrdude ser_open() error: cannot set initial timeout for \\\\.\\COM3", kPortSettings},
      // No programmer of that id: a Param that names an unknown one, or no avrdude.conf at all.
      {"avrdude programmer_not_found() error: cannot find programmer id stk500", kProgrammer},
      {"avrdude programmer_not_found() error: no programmer has been specified on the command line or in the",
       kProgrammer},
      {"avrdude: verification error, first mismatch at byte 0x0000", kNone},
      {"avrdude main() error: Yikes!  Invalid device signature.", kNone},
      {"", kNone},
  };
  // EXPECT lets the loop go on, so one run lists every line that gets the wrong advice.
  for (const auto& c : cases) EXPECT_EQ(AdviceFor(c.line), Advice(c.row)) << c.line;
}

// What each avrdude a user may bring wrote against the simulated board (the transcripts in
// tests/unit/data/avrdude_versions, their README tells the cases), fed in pieces as a pipe
// delivers it: the reason, its advice, the phases the progress went through and where it ended,
// and whether the board left the first attempt unanswered (the twin's speed is then tried).
// A successful run's reason (the signature -F passes over) is never shown.
TEST(FailureAdvice, EveryVersionsOutputReadsRight) {
  // Reason, progress and silence are expected separately because none follows from another. In
  // 7.3's conf_success the reason is a configuration warning, yet the run writes and verifies to
  // 100. In 8.1's too_large the write stops at 98 with "programmer is not responding", so the
  // advice is the board's, not the file size's.
  const struct {
    const char* version;
    const char* name;
    // Compared whole, with the prefix each version writes: "avrdude.exe:" in 6.3, a function name
    // in 7.1, plain "Error:" in 8.1.
    const char* reason;
    int advice;
    const char* phases;  // W: the write, V: the verify, in the order seen
    int percent;         // where the last bar ended
    // False for a stall, which comes after writing began, and for runs that end at the
    // configuration file or the port. 7.3's conf_wrong_speed has it true although its reason
    // speaks of the configuration, so it cannot be read off the reason.
    bool unanswered;
  } cases[] = {
      {"6.3", "busy_port", "avrdude.exe: ser_open(): can't open device \"\\\\.\\COM4\": Access denied.", kPort, "", 0, false},
      {"6.3", "conf_missing_hex", "avrdude.exe: error reading system wide configuration file \"C:\\avrdude_6.3_conf7.1\\avrdude.conf\"", kOtherConfig, "", 0, false},
      {"6.3", "conf_success", "avrdude.exe: error reading system wide configuration file \"C:\\avrdude_6.3_conf7.1\\avrdude.conf\"", kOtherConfig, "", 0, false},
      {"6.3", "conf_wrong_speed", "avrdude.exe: error reading system wide configuration file \"C:\\avrdude_6.3_conf7.1\\avrdude.conf\"", kOtherConfig, "", 0, false},
      {"6.3", "malformed_hex", "avrdude.exe: invalid record at line 2 of \"C:\\firmware\\failed builds\\malformed.hex\"", kNotHex, "", 0, false},
      {"6.3", "missing_hex", "avrdude.exe: can't open input file C:\\firmware\\failed builds\\missing.hex: No such file or directory", kMissingFile, "", 0, false},
      {"6.3", "no_answer", "avrdude.exe: stk500_recv(): programmer is not responding", kBoard, "", 0, true},
      {"6.3", "stall", "avrdude.exe: stk500_recv(): programmer is not responding", kBoard, "W", 20, false},
      {"6.3", "success", "avrdude.exe: Yikes!  Invalid device signature.", kNone, "WV", 100, false},
      {"6.3", "too_large", "avrdude.exe: ERROR: address 0x8010 out of range at line 2049 of C:\\firmware\\failed builds\\too_large.hex", kTooLarge, "", 0, false},
      {"6.3", "wrong_speed", "avrdude.exe: stk500_recv(): programmer is not responding", kBoard, "", 0, true},
      {"7.1", "busy_port", "avrdude ser_open() error: cannot open port \\\\.\\COM4: Access denied.", kPort, "", 0, false},
      {"7.1", "conf_missing_hex", "avrdude main() error: unable to process system wide configuration file C:\\avrdude_7.1_conf8.1\\avrdude.conf", kOtherConfig, "", 0, false},
      {"7.1", "conf_success", "avrdude main() error: unable to process system wide configuration file C:\\avrdude_7.1_conf8.1\\avrdude.conf", kOtherConfig, "", 0, false},
      {"7.1", "conf_wrong_speed", "avrdude main() error: unable to process system wide configuration file C:\\avrdude_7.1_conf8.1\\avrdude.conf", kOtherConfig, "", 0, false},
      {"7.1", "malformed_hex", "avrdude ihex2b() error: invalid record at line 2 of C:\\firmware\\failed builds\\malformed.hex", kNotHex, "", 0, false},
      {"7.1", "missing_hex", "avrdude ioerror() OS error: file C:\\firmware\\failed builds\\missing.hex is not readable: No such file or directory", kMissingFile, "", 0, false},
      {"7.1", "no_answer", "avrdude stk500_recv() error: programmer is not responding", kBoard, "", 0, true},
      {"7.1", "stall", "avrdude stk500_recv() error: programmer is not responding", kBoard, "W", 32, false},
      {"7.1", "success", "avrdude main() error: Yikes!  Invalid device signature.", kNone, "WV", 100, false},
      {"7.1", "too_large", "avrdude ihex2b() error: address 0x8010 out of range at line 2049 of C:\\firmware\\failed builds\\too_large.hex", kTooLarge, "", 0, false},
      {"7.1", "wrong_speed", "avrdude stk500_recv() error: programmer is not responding", kBoard, "", 0, true},
      {"7.3", "busy_port", "avrdude ser_open() error: cannot open port \\\\.\\COM4: Access denied.", kPort, "", 0, false},
      {"7.3", "conf_missing_hex", "avrdude main() warning: System wide configuration file version ()", kOtherConfig, "", 0, false},
      {"7.3", "conf_success", "avrdude main() warning: System wide configuration file version ()", kOtherConfig, "WV", 100, false},
      {"7.3", "conf_wrong_speed", "avrdude main() warning: System wide configuration file version ()", kOtherConfig, "", 0, true},
      {"7.3", "malformed_hex", "avrdude ihex2b() error: invalid record at line 2 of C:\\firmware\\failed builds\\malformed.hex", kNotHex, "", 0, false},
      {"7.3", "missing_hex", "avrdude ioerror() OS error: file C:\\firmware\\failed builds\\missing.hex is not readable: No such file or directory", kMissingFile, "", 0, false},
      {"7.3", "no_answer", "avrdude stk500_recv() error: programmer is not responding", kBoard, "", 0, true},
      {"7.3", "stall", "avrdude stk500_recv() error: programmer is not responding", kBoard, "W", 12, false},
      {"7.3", "success", "avrdude main() error: Yikes!  Invalid device signature.", kNone, "WV", 100, false},
      {"7.3", "too_large", "avrdude ihex2b() error: Intel Hex record [0x8000, 0x800f] out of range [0x0000, 0x7fff]", kTooLarge, "", 0, false},
      {"7.3", "wrong_speed", "avrdude stk500_recv() error: programmer is not responding", kBoard, "", 0, true},
      {"8.1", "busy_port", "Error: cannot open port \\\\.\\COM4: Access denied.", kPort, "", 0, false},
      {"8.1", "conf_missing_hex", "Error: unable to locate AVR XMEGA family common values's data in multi-memory address space", kOtherConfig, "", 0, false},
      {"8.1", "conf_success", "Error: unable to locate AVR XMEGA family common values's data in multi-memory address space", kOtherConfig, "WV", 100, false},
      {"8.1", "conf_wrong_speed", "Error: unable to locate AVR XMEGA family common values's data in multi-memory address space", kOtherConfig, "", 0, true},
      {"8.1", "malformed_hex", "Error: invalid record at line 2 of C:\\firmware\\failed builds\\malformed.hex", kNotHex, "", 0, false},
      {"8.1", "missing_hex", "OS error: file missing.hex is not readable: No such file or directory", kMissingFile, "", 0, false},
      {"8.1", "no_answer", "Error: programmer is not responding", kBoard, "", 0, true},
      {"8.1", "stall", "Error: programmer is not responding", kBoard, "W", 36, false},
      {"8.1", "success", "Error: invalid device signature", kNone, "WV", 100, false},
      {"8.1", "too_large", "Error: programmer is not responding", kBoard, "W", 98, false},
      {"8.1", "wrong_speed", "Error: programmer is not responding", kBoard, "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + "/" + c.name);
    const std::string text = AvrdudeTranscript(c.version, c.name);
    ASSERT_FALSE(text.empty());
    AvrdudeOutputReader reader;
    std::string phases;
    // Pieces of 7 bytes cut lines and progress bars at arbitrary places, so the reader has to
    // carry an unfinished line from one Feed to the next. substr shortens the last piece: a text
    // of 20 bytes is fed as 7, 7 and 6.
    for (std::size_t at = 0; at < text.size(); at += 7) {
      // The phase is sampled around each piece, because after the last one only the final phase
      // could be seen. Much larger pieces could hold a whole phase and hide it.
      const FlashPhase before = reader.progress().phase;
      reader.Feed(std::string_view(text).substr(at, 7));
      const FlashPhase now = reader.progress().phase;
      // Only a change adds a letter, so a long write is still one "W", and a fall back from verify
      // to write would show as "WVW". A return to kNone adds nothing.
      if (now != before && now != FlashPhase::kNone) phases += now == FlashPhase::kWriting ? "W" : "V";
    }
    // The reader gets no call that marks the end of the output: what it reports must be right as
    // soon as the last piece is fed.
    EXPECT_EQ(reader.reason(), c.reason);
    EXPECT_EQ(AdviceFor(reader.reason()), Advice(c.advice)) << reader.reason();
    EXPECT_EQ(phases, c.phases);
    EXPECT_EQ(reader.progress().percent, c.percent);
    EXPECT_EQ(reader.unanswered(), c.unanswered);
  }
}


// In either language the advice comes in that language and avrdude's line as avrdude wrote it.
TEST(FailureAdvice, TheAdviceStandsOnALineBeforeAvrdudesOwn) {
  const Texts russian(Language::kRussian);
  // The expected strings repeat the wording held by Texts, so rewording an advice there means
  // changing it here too.
  EXPECT_EQ(ExplainReason("avrdude stk500_recv() error: programmer is not responding", russian),
            "Плата не отвечает: проверьте порт и тип платы.\navrdude stk500_recv() error: programmer is not responding");
  EXPECT_EQ(ExplainReason("avrdude stk500_recv() error: programmer is not responding", Texts(Language::kEnglish)),
            "The board is not responding: check the port and the board type.\n"
            "avrdude stk500_recv() error: programmer is not responding");
  // A reason without advice comes back unchanged, with no empty line before it, and an empty
  // reason stays empty, whichever the language.
  for (const Language language : {Language::kRussian, Language::kEnglish}) {
    EXPECT_EQ(ExplainReason("avrdude: something new", Texts(language)), "avrdude: something new");
    EXPECT_EQ(ExplainReason("", Texts(language)), "");
  }
}

}  // namespace
}  // namespace tamrik
