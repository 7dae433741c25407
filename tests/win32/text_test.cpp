#include <gtest/gtest.h>

#include "win32/text_win32.h"

namespace tamrik::win32 {
namespace {

TEST(TextConversion, RoundTripsRussianAndAstralText) {
  const std::string texts[] = {"", "Tamrik", "Прошивка изменилась!", "C:\\прошивки\\blink.hex", "\xF0\x9F\x94\xA5"};
  for (const std::string& t : texts) EXPECT_EQ(Narrow(Widen(t)), t);
  EXPECT_EQ(Widen("Готово."), std::wstring(L"\u0413\u043e\u0442\u043e\u0432\u043e."));
}

}  // namespace
}  // namespace tamrik::win32
