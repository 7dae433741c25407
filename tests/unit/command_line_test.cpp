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

// A file handed over as Windows hands files to a program: Explorer quotes a path with blanks.
TEST(CommandLine, OnlyAFullPathAsFirstArgumentIsAHandedOverHexFile) {
  struct Case {
    const char* line;
    const char* path;  // empty: no file handed over, the argument keeps its meaning
  } cases[] = {
      {"t.exe C:\\fw\\blink.hex", "C:\\fw\\blink.hex"},
      {"\"C:\\Program Files\\t.exe\" \"C:\\a b\\fw.hex\"", "C:\\a b\\fw.hex"},
      {"t.exe d:/fw/build\\blink.hex", "d:/fw/build\\blink.hex"},
      {"t.exe \\\\server\\share\\fw.hex", "\\\\server\\share\\fw.hex"},
      {"t.exe \"C:\\a b\\fw.hex\" \"C:\\c.hex\"", "C:\\a b\\fw.hex"},  // only the first argument counts
      {"t.exe C:\\\xD0\xBF\\fw.hex", "C:\\\xD0\xBF\\fw.hex"},         // UTF-8, as the program reads it
      {"t.exe", ""},
      {"t.exe /ih", ""},
      {"t.exe \"/ih\"", ""},
      {"t.exe -ih", ""},
      {"t.exe x C:\\fw.hex", ""},  // a second argument
      {"t.exe fw.hex", ""},        // relative: not as Windows hands files
      {"t.exe C:fw.hex", ""},
      {"t.exe C:", ""},
      {"t.exe 1:\\fw.hex", ""},
      {"t.exe \\fw.hex", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HexPathArgument(c.line), c.path) << c.line;
}

}  // namespace
}  // namespace tamrik
