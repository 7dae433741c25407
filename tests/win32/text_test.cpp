/*
 * Checks conversion between UTF-8 and wide text both ways, and from a named code page's bytes to
 * UTF-8.
 */
#include <gtest/gtest.h>

#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

TEST(TextConversion, RoundTripsRussianAndAstralText) {
  // The last text is one four-byte UTF-8 character, which takes two wchar_t units on Windows.
  const std::string texts[] = {"", "Tamrik", "Прошивка изменилась!", "C:\\прошивки\\blink.hex", "\xF0\x9F\x94\xA5"};
  for (const std::string& t : texts) EXPECT_EQ(Narrow(Widen(t)), t);
  // A round trip would also pass if both directions erred alike, so the wide form is pinned once
  // by escapes.
  EXPECT_EQ(Widen("Готово."), std::wstring(L"\u0413\u043e\u0442\u043e\u0432\u043e."));
}

// avrdude on a Russian Windows writes the system's texts and the paths it was given in
// Windows-1251.
TEST(TextConversion, ReadsTextOfACodePage) {
  const struct {
    UINT code_page;
    // Ф is the single byte D4 under 1251 but D0 A4 under CP_UTF8.
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {1251, "", ""},
      {1251, "cannot open port \\\\.\\COM9: \xD4\xE0\xE9\xEB \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED.",
       "cannot open port \\\\.\\COM9: Файл не найден."},
      {1251, "C:\\\xEF\xF0\xEE\xF8\xE8\xE2\xEA\xE8\\\xA8\xB8.hex", "C:\\прошивки\\Ёё.hex"},
      {1252, "caf\xE9", "café"},
      {CP_UTF8, "\xD0\xA4", "Ф"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromCodePage(c.bytes, c.code_page), c.utf8) << c.code_page << " " << c.utf8;
  EXPECT_EQ(FromCodePage("plain ASCII"), "plain ASCII") << "the ANSI code page, whichever it is, keeps ASCII";
}

}  // namespace
}  // namespace tamrik::win32
