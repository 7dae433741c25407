/*
 * Pins how a TData holding an integer, a real, text, a stream reference or nothing converts to
 * text, integer, real and truth. The tests share no state: each builds its values inline and
 * compares one conversion with an expected result. ToReal is also run on ToText's output, so the
 * two must change together.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "core/data.h"

namespace tamrik {
namespace {

TEST(ValueConversion, ToTextOfEveryKind) {
  EXPECT_EQ(ToText(TData(-5)), "-5");
  EXPECT_EQ(ToText(TData(0)), "0");
  EXPECT_EQ(ToText(TData(INT32_MIN)), "-2147483648");
  EXPECT_EQ(ToText(TData(INT32_MAX)), "2147483647");
  EXPECT_EQ(ToText(TData("кинь на форму")), "кинь на форму");
  EXPECT_EQ(ToText(TData()), "");
  EXPECT_EQ(ToText(TData(StreamRef{})), "");
  EXPECT_EQ(ToReal(TData(ToText(TData(2.5)))), 2.5);  // any decimal rendering that reads back
}

// Digits are read up to the first other character, after at most one sign, and no digits give 0.
// So "1.9" as text is cut to 1, not rounded. Values wrap: 99999999999 less 23 times 2^32 is
// 1215752191.
TEST(ValueConversion, ToIntegerReadsTextLeniently) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"12", 12},          {"12abc", 12},       {"-7", -7},          {"+7", 7},
      {" 7", 0},           {"abc", 0},          {"", 0},             {"-", 0},
      {"+", 0},            {"-x5", 0},          {"007", 7},          {"--7", 0},
      {"2147483647", INT32_MAX},                {"2147483648", INT32_MIN},  // wraps modulo 2^32
      {"-2147483648", INT32_MIN},               {"4294967296", 0},
      {"4294967297", 1},   {"-4294967295", 1},  {"99999999999", 1215752191},
      {"1.9", 1},          {"12 34", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInteger(TData(c.text)), c.value) << '"' << c.text << '"';
}

// Casting a double outside the range of int32 is undefined in C++, so the wrap has to be worked
// out before the cast: 4294967297.0 less 2^32 is 1.
TEST(ValueConversion, ToIntegerRoundsRealsHalfToEvenAndWraps) {
  struct Case {
    double real;
    std::int32_t value;
  } cases[] = {
      {2.5, 2},   {3.5, 4},         {-2.5, -2},        {-3.5, -4},          {0.5, 0},
      {1.5, 2},   {2.4999, 2},      {2.5001, 3},       {-0.4, 0},           {4294967296.0, 0},
      {2147483648.0, INT32_MIN},    {4294967297.0, 1}, {-4294967297.0, -1}, {1e20, 1661992960},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInteger(TData(c.real)), c.value) << c.real;
  EXPECT_EQ(ToInteger(TData(std::nan(""))), 0);
  EXPECT_EQ(ToInteger(TData()), 0);
  EXPECT_EQ(ToInteger(TData(StreamRef{})), 0);
  EXPECT_EQ(ToInteger(TData(-42)), -42);
}

// Unlike ToInteger, this drops blanks and stray characters and reads on: "1,5" is 15 and "3-4" is
// 34. A second point ends the number, so "1.2.3" is 1.2.
TEST(ValueConversion, ToRealReadsTextLeniently) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.5", 1.5},    {"1,5", 15},      {"2e3", 2000},    {"-0.25", -0.25}, {"abc", 0},
      {"", 0},         {"1.2.3", 1.2},   {"+3", 3},        {"3-4", 34},      {" 4 2", 42},
      {"1.5e-1", 0.15}, {"2E+2", 200},   {"-", 0},         {".5", 0.5},      {"5.", 5},
      {"1e", 1},       {"x-1", 1},
  };
  // EXPECT_DOUBLE_EQ accepts a result a few units in the last place off; the next test compares
  // exactly.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ToReal(TData(c.text)), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ToReal(TData(7)), 7.0);
  EXPECT_EQ(ToReal(TData()), 0.0);
}

// Found by fuzzing: the digits read were scaled by a power of ten, which rounded twice and
// overflowed or underflowed before the true value did.
TEST(ValueConversion, ToRealIsTheCorrectlyRoundedValueOfTheTextRead) {
  // 0.001e310 must give 1e307 although 1e310 alone overflows a double. The last row's exponent,
  // 4294967297 less 2^32, is 1, hence 20.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.5e-1", 0.15},     {"3e-5", 3e-5},         {"0.001e310", 1e307},  {"123e-325", 123e-325},
      {"0e400", 0.0},       {"e3083", 0.0},         {"-0.e512abc", -0.0},  {"1e400", HUGE_VAL},
      {"2e4294967297", 20},  // the exponent is read as ToInteger reads it, modulo 2^32
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToReal(TData(c.text)), c.value) << '"' << c.text << "\" read as " << ToText(TData(ToReal(TData(c.text))));
  // A real's text reads back exactly, the smallest and largest included.
  for (double r : {0.1, 1e-5, -2.2250738585072014e-308, 4.9406564584124654e-324, 3.4996e-317, DBL_MAX})
    EXPECT_EQ(ToReal(TData(ToText(TData(r)))), r) << ToText(TData(r));
}

TEST(ValueConversion, OnlyTheIntegerZeroIsFalse) {
  EXPECT_FALSE(IsTrue(TData(0)));
  EXPECT_TRUE(IsTrue(TData(1)));
  EXPECT_TRUE(IsTrue(TData(-1)));
  EXPECT_TRUE(IsTrue(TData("0")));
  EXPECT_TRUE(IsTrue(TData("")));
  EXPECT_TRUE(IsTrue(TData()));
  EXPECT_TRUE(IsTrue(TData(0.0)));
  EXPECT_TRUE(IsTrue(TData(StreamRef{})));
}

}  // namespace
}  // namespace tamrik
