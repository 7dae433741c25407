// libFuzzer target for the value conversions ToText, ToInteger, ToReal and IsTrue.
// The input is read three ways: as a text, and its first bytes as an integer and as a real.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/data.h"
#include "fuzz_check.h"

namespace {

using tamrik::IsTrue;
using tamrik::TData;
using tamrik::ToInteger;
using tamrik::ToReal;
using tamrik::ToText;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameReal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// ToInteger of a text by another road: the digit run through strtoull, then modulo 2^32.
// Only for runs short enough not to overflow 64 bits.
bool TextIntegerModel(const std::string& t, std::int32_t* out) {
  const std::size_t start = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
  std::size_t i = start;
  while (i < t.size() && IsDigit(t[i])) ++i;
  if (i - start > 19) return false;
  const std::uint64_t v = i == start ? 0 : std::strtoull(t.substr(start, i - start).c_str(), nullptr, 10);
  std::uint32_t low = static_cast<std::uint32_t>(v);
  if (start == 1 && t[0] == '-') low = 0u - low;
  *out = static_cast<std::int32_t>(low);
  return true;
}

// A plain decimal number as strtod reads it in full: [-]digits[.digits][(e|E)[+|-]digits],
// with at least one mantissa digit and an exponent short enough not to wrap.
bool IsWellFormedReal(const std::string& t) {
  std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  std::size_t mantissa_digits = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) ++mantissa_digits;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && IsDigit(t[i]); ++i) ++mantissa_digits;
  if (mantissa_digits == 0) return false;
  if (i == t.size()) return true;
  if (t[i] != 'e' && t[i] != 'E') return false;
  ++i;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  const std::size_t exponent_start = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  return i == t.size() && i > exponent_start && i - exponent_start <= 9;
}

void CheckText(const std::string& t) {
  FUZZ_CHECK(ToText(TData(t)) == t);
  FUZZ_CHECK(IsTrue(TData(t)));

  const std::int32_t n = ToInteger(TData(t));
  std::int32_t model = 0;
  if (TextIntegerModel(t, &model)) FUZZ_CHECK(n == model);
  // The reading stops at the first character that is not a digit and skips no blank.
  FUZZ_CHECK(ToInteger(TData(t + "x")) == n);
  FUZZ_CHECK(ToInteger(TData(" " + t)) == 0);

  const double r = ToReal(TData(t));
  FUZZ_CHECK(!std::isnan(r));
  if (IsWellFormedReal(t)) FUZZ_CHECK(SameReal(r, std::strtod(t.c_str(), nullptr)));
  if (t.empty() || t[0] != '-') FUZZ_CHECK(SameReal(ToReal(TData("-" + t)), -r));
  // Characters other than digits, ".", "e" and "E" are passed over until the exponent.
  const std::size_t exponent = t.find_first_of("eE");
  const std::size_t at = 1 + (t.size() > 1 ? static_cast<unsigned char>(t[1]) : 0) % (t.size() + 1);
  if (at <= t.size() && (exponent == std::string::npos || at <= exponent)) {
    std::string junk = t;
    junk.insert(at, ", +x");
    FUZZ_CHECK(SameReal(ToReal(TData(junk)), r));
  }
}

void CheckInteger(std::int32_t i) {
  const std::string text = ToText(TData(i));
  FUZZ_CHECK(ToInteger(TData(text)) == i);
  FUZZ_CHECK(ToInteger(TData(text + ".9e5")) == i);
  FUZZ_CHECK(ToReal(TData(text)) == static_cast<double>(i));
  FUZZ_CHECK(ToReal(TData(i)) == static_cast<double>(i));
  FUZZ_CHECK(ToInteger(TData(static_cast<double>(i))) == i);
  FUZZ_CHECK(IsTrue(TData(i)) == (i != 0));
  if (i >= 0) FUZZ_CHECK(ToInteger(TData("+" + text)) == i);
}

// Rounding half to even by another road than the library's rounding: floor, then the fraction.
std::int64_t RoundHalfEven(double r) {
  const double f = std::floor(r);
  const double fraction = r - f;  // exact for |r| < 2^52
  const auto whole = static_cast<std::int64_t>(f);
  if (fraction > 0.5) return whole + 1;
  if (fraction < 0.5) return whole;
  return whole % 2 == 0 ? whole : whole + 1;
}

void CheckReal(double r) {
  FUZZ_CHECK(SameReal(ToReal(TData(r)), r));
  FUZZ_CHECK(IsTrue(TData(r)));
  const std::int32_t n = ToInteger(TData(r));
  if (!std::isfinite(r)) {
    FUZZ_CHECK(n == 0);
    return;
  }
  // Any decimal rendering will do, as long as it reads back.
  FUZZ_CHECK(ToReal(TData(ToText(TData(r)))) == r);
  if (std::fabs(r) < 4503599627370496.0) {  // 2^52
    FUZZ_CHECK(n == static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundHalfEven(r))));
  } else if (std::fabs(r) < 9223372036854775808.0) {  // 2^63: r is a whole number
    FUZZ_CHECK(n == static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(r))));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckText(std::string(tamrik::fuzz::AsText(data, size)));
  std::uint8_t bytes[8] = {};
  if (size > 0) std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  std::int32_t i;
  std::memcpy(&i, bytes, sizeof i);
  CheckInteger(i);
  double r;
  std::memcpy(&r, bytes, sizeof r);
  CheckReal(r);
  return 0;
}
