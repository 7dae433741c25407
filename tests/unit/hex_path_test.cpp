/*
 * Checks two steps on a path's text against tables of exact results: cutting it into folder and
 * name at the last separator, and tidying one that comes in quotes or with blanks around it. The
 * rows share no state, and SCOPED_TRACE names the input of a row that fails.
 */
#include "watch/hex_path.h"

#include <gtest/gtest.h>


namespace tamrik {
namespace {

// The folder keeps its separator, so folder plus name gives the path back, except for a bare name,
// whose folder is a lone backslash.
TEST(PathSplit, FolderAndNameByTheLastSeparator) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\fw\\blink.hex", "C:\\fw\\", "blink.hex"},
      {"blink.hex", "\\", "blink.hex"},
      {"", "", ""},
      {"C:\\fw\\", "C:\\fw\\", ""},
      {"C:/fw/blink.hex", "C:/fw/", "blink.hex"},
      {"C:/fw/build\\blink.hex", "C:/fw/build\\", "blink.hex"},  // the last separator of either kind
      {"C:\\a/b\\c.hex", "C:\\a/b\\", "c.hex"},
      {"C:\\a\\b/c.hex", "C:\\a\\b/", "c.hex"},
      {"\\\\server\\share\\x.hex", "\\\\server\\share\\", "x.hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(NamePart(c.path), c.name);
  }
}

// Blanks go both outside the quotes and just inside them. One quote alone is no pair and stays,
// while two with nothing between leave an empty path.
TEST(CleanHexPath, TakesAwayOnePairOfQuotesAndTheBlanksAround) {
  const struct {
    const char* text;
    const char* path;
  } cases[] = {
      {"\"C:\\fw\\blink.hex\"", "C:\\fw\\blink.hex"},  // Explorer's "Copy as path"
      {"  C:\\fw\\blink.hex  ", "C:\\fw\\blink.hex"},
      {" \t\"C:\\fw\\blink.hex\" ", "C:\\fw\\blink.hex"},
      {"\" C:\\fw\\blink.hex \"", "C:\\fw\\blink.hex"},
      {"C:/fw/build\\blink.hex", "C:/fw/build\\blink.hex"},
      {"C:\\My Documents\\blink.hex", "C:\\My Documents\\blink.hex"},  // blanks inside stay
      {"\"\"C:\\fw\\blink.hex\"\"", "\"C:\\fw\\blink.hex\""},            // one pair only
      {"\"C:\\fw\\blink.hex", "\"C:\\fw\\blink.hex"},                    // no pair
      {"\"", "\""},
      {"\"\"", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CleanHexPath(c.text), c.path);
  }
}

}  // namespace
}  // namespace tamrik
