/*
 * Bounded buffering of the flashing tool's output is checked from both sides of its limit: short
 * output must come back byte for byte, and longer output must keep its first and last bytes with a
 * cut mark between them.
 */
#include "flash/run_output.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrik {
namespace {

TEST(RunOutput, KeepsEverythingUpToItsBound) {
  RunOutput output;
  output.Append("avrdude: Version 7.1\r\n");
  output.Append("");
  output.Append("done\r\n");
  EXPECT_EQ(output.Text(), "avrdude: Version 7.1\r\ndone\r\n");
}

TEST(RunOutput, AFloodKeepsTheBeginningAndTheEnd) {
  RunOutput output;
  const std::string head(RunOutput::kHeadBytes, 'h');
  output.Append(head);
  output.Append(std::string(RunOutput::kTailBytes, 'x'));
  EXPECT_EQ(output.Text(), head + std::string(RunOutput::kTailBytes, 'x')) << "exactly full: nothing cut";
  // The text is already full here, so every further byte must push an older one out of the tail,
  // never out of the head.
  for (int i = 0; i < 1000; ++i) output.Append("line " + std::to_string(i) + "\r\n");
  output.Append("the end");
  const std::string text = output.Text();
  EXPECT_EQ(text.size(), RunOutput::kHeadBytes + RunOutput::kCutMark.size() + RunOutput::kTailBytes);
  EXPECT_EQ(text.substr(0, RunOutput::kHeadBytes), head);
  EXPECT_EQ(text.substr(RunOutput::kHeadBytes, RunOutput::kCutMark.size()), RunOutput::kCutMark);
  EXPECT_EQ(text.substr(text.size() - 17), "line 999\r\nthe end") << "the latest bytes in their order";
}

}  // namespace
}  // namespace tamrik
