#include "flash/avrdude_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrik {
namespace {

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
    reader.Feed(std::string_view(&c, 1));
    const std::string now = ProgressString(reader.progress());
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  std::vector<std::string> expected = {"0:0"};  // the signature read counts as no phase
  for (int p = 0; p <= 100; p += 2) expected.push_back("1:" + std::to_string(p));
  for (int p = 0; p <= 100; p += 2) expected.push_back("2:" + std::to_string(p));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(reader.reason(), "");
}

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AvrdudeOutputReader reader;
    reader.Feed(c.text);
    EXPECT_EQ(reader.reason(), c.reason);
  }
}

TEST(AvrdudeOutput, AFloodKeepsTheReaderSmall) {
  AvrdudeOutputReader reader;
  const std::string chunk(1 << 20, 'x');
  for (int i = 0; i < 8; ++i) reader.Feed(chunk);
  reader.Feed("\nWriting | ##");
  reader.Feed("\nerror: " + std::string(1000, 'e') + "\n");
  EXPECT_EQ(reader.progress(), (FlashProgress{FlashPhase::kWriting, 4})) << "the bar after the flood is read";
  EXPECT_EQ(reader.reason(), "error: " + std::string(AvrdudeOutputReader::kMaxLineBytes - 7, 'e'))
      << "a line keeps its beginning only";
}

}  // namespace
}  // namespace tamrik
