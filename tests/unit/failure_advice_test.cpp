#include "flash/failure_advice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "flash/avrdude_output.h"

namespace tamrik {
namespace {

std::string Sample(const std::string& name) {
  std::ifstream in(std::filesystem::path(TAMRIK_SOURCE_DIR) / "tests/unit/data/avrdude" / (name + ".txt"),
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kPort = 0, kBoard = 1, kMissingFile = 2, kNotHex = 3, kTooLarge = 4, kConfig = 5, kPortSettings = 6,
              kProgrammer = 7, kNone = -1;

std::optional<TextId> Advice(int row) {
  return row == kNone ? std::nullopt : std::optional<TextId>(kFailureAdvice.at(row).advice);
}

// The reason line the tool takes from real avrdude output gets the advice for that failure.
TEST(FailureAdvice, RealFailuresGetTheirAdvice) {
  const struct {
    const char* sample;
    int row;
  } cases[] = {
      {"no_board", kBoard},       {"no_port", kPort},     {"missing_hex", kMissingFile}, {"not_hex", kNotHex},
      {"too_large", kTooLarge},   {"busy_port", kPort},   {"no_config", kProgrammer},    {"board_killed", kBoard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string text = Sample(c.sample);
    ASSERT_FALSE(text.empty());
    AvrdudeOutputReader reader;
    reader.Feed(text);
    EXPECT_EQ(AdviceFor(reader.reason()), Advice(c.row)) << reader.reason();
  }
}

// Lines of other avrdude versions and of other failures, as users report them.
TEST(FailureAdvice, OtherVersionsAndUnknownReasons) {
  const struct {
    const char* line;
    int row;
  } cases[] = {
      {"avrdude: ser_open(): can't open device \"\\\\.\\COM9\": The system cannot find the file specified.", kPort},
      {"avrdude ser_open() error: cannot open port \\\\.\\COM3: Access is denied.", kPort},
      {"Error: unable to open port COM3 for programmer arduino", kPort},
      {"avrdude: stk500_recv(): programmer is not responding", kBoard},
      {"avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x3f", kBoard},
      {"avrdude main() error: unable to open programmer stk500v1 on port \\\\.\\COM3", kBoard},
      {"avrdude: can't open input file C:\\x.hex: No such file or directory", kMissingFile},
      {"avrdude: ERROR: No valid record found in Intel Hex file \"C:\\notes.hex\"", kNotHex},
      {"avrdude: ERROR: address 0x8010 out of range at line 2050 of C:\\big.hex", kTooLarge},
      {"avrdude: can't open config file \"C:\\avrdude\\avrdude.conf\": No such file or directory", kConfig},
      {"avrdude error: unable to process system wide configuration file C:\\avrdude\\avrdude.conf", kConfig},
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
  for (const auto& c : cases) EXPECT_EQ(AdviceFor(c.line), Advice(c.row)) << c.line;
}

// In either language the advice comes in that language and avrdude's line as avrdude wrote it.
TEST(FailureAdvice, TheAdviceStandsOnALineBeforeAvrdudesOwn) {
  const Texts russian(Language::kRussian);
  EXPECT_EQ(ExplainReason("avrdude stk500_recv() error: programmer is not responding", russian),
            "Плата не отвечает: проверьте порт и тип платы.\navrdude stk500_recv() error: programmer is not responding");
  EXPECT_EQ(ExplainReason("avrdude stk500_recv() error: programmer is not responding", Texts(Language::kEnglish)),
            "The board does not answer: check the port and the board type.\n"
            "avrdude stk500_recv() error: programmer is not responding");
  for (const Language language : {Language::kRussian, Language::kEnglish}) {
    EXPECT_EQ(ExplainReason("avrdude: something new", Texts(language)), "avrdude: something new");
    EXPECT_EQ(ExplainReason("", Texts(language)), "");
  }
}

}  // namespace
}  // namespace tamrik
