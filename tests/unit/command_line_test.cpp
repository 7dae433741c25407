#include <gtest/gtest.h>

#include "app/command_line.h"

namespace tamrik {
namespace {

TEST(CommandLine, SplitsOnBlanksAndKeepsQuotedSpans) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"prog.exe", {"prog.exe"}},
      {"prog.exe /ih", {"prog.exe", "/ih"}},
      {"\"C:\\Program Files\\t.exe\" /ih", {"\"C:\\Program Files\\t.exe\"", "/ih"}},
      {"p  a\tb\nc", {"p", "a", "b", "c"}},
      {"p \"\" /ih", {"p", "/ih"}},             // an empty pair where a token begins is a blank
      {"p a\"b c\"d e", {"p", "a\"b c\"d", "e"}},  // a quoted span joins blanks into the token
      {"p \"open span", {"p", "\"open span"}},  // an unclosed span runs to the end
      {"p \x01x", {"p", "x"}},                  // control characters are blanks
      {"p \xD0\x9F\xD1\x80", {"p", "\xD0\x9F\xD1\x80"}},  // bytes above 127 are not
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.tokens) << c.line;
}

TEST(CommandLine, OnlyAnExactFirstArgumentIsTheInfoSwitch) {
  struct Case {
    const char* line;
    bool info;
  } cases[] = {
      {"t.exe /ih", true},
      {"\"C:\\a b\\t.exe\" /ih", true},
      {"t.exe \"/ih\"", true},   // quoted switch
      {"t.exe /ih extra", true},  // later arguments mean nothing
      {"t.exe", false},
      {"t.exe /IH", false},
      {"t.exe /ihx", false},
      {"t.exe -ih", false},
      {"t.exe x /ih", false},  // second argument
      {"t.exe \"/ih", false},  // one quote only
      {"t.exe \"\"/ih\"\"", false},
      {"/ih", false},  // the first token is the program path
  };
  for (const Case& c : cases) EXPECT_EQ(IsInfoSwitch(c.line), c.info) << c.line;
}

TEST(CommandLine, FirstArgumentDropsOnlyOneSurroundingPairOfQuotes) {
  EXPECT_EQ(FirstArgument("t \"a\"b\""), "a\"b");
  // The leading pair is skipped as a blank; the rest is one token whose outer quotes go.
  EXPECT_EQ(FirstArgument("t \"\"\"x\"\"\""), "x\"\"");
  EXPECT_EQ(FirstArgument("t \""), "\"");
  EXPECT_EQ(FirstArgument("t"), "");
}

}  // namespace
}  // namespace tamrik
