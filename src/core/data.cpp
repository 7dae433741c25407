#include "core/data.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tamrik {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::int32_t WrapToInt32(std::uint32_t v) { return static_cast<std::int32_t>(v); }

std::int32_t TextToInteger(const std::string& t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    negative = t[i] == '-';
    ++i;
  }
  std::uint32_t value = 0;  // unsigned: wraps modulo 2^32 by definition
  for (; i < t.size() && IsDigit(t[i]); ++i) value = value * 10u + static_cast<std::uint32_t>(t[i] - '0');
  if (negative) value = 0u - value;
  return WrapToInt32(value);
}

std::int32_t RealToInteger(double r) {
  if (!std::isfinite(r)) return 0;
  const double rounded = std::nearbyint(r);  // the default rounding mode: half to even
  double m = std::fmod(rounded, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return WrapToInt32(static_cast<std::uint32_t>(m));
}

// Digits and exponent are collected in a canonical "whole.fraction e exponent" form and
// converted once, so the result is the correctly rounded value of what was read. Scaling by a
// power of ten afterwards would round twice, overflow or underflow early, and make 0e400 not
// a number (0 times infinity).
double TextToReal(const std::string& t) {
  std::size_t i = 0;
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    i = 1;
  }
  std::string whole;
  std::string fraction;
  bool in_fraction = false;
  int exponent = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (IsDigit(c)) {
      (in_fraction ? fraction : whole) += c;
    } else if (c == '.') {
      if (in_fraction) break;
      in_fraction = true;
    } else if (c == 'e' || c == 'E') {
      exponent = TextToInteger(t.substr(i + 1));
      break;
    }
  }
  const std::string canonical = (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction) + "e" +
                                std::to_string(exponent);
  // The program never changes the C locale, so "." is the decimal point here.
  const double value = std::strtod(canonical.c_str(), nullptr);
  return negative ? -value : value;
}

}  // namespace

std::string ToText(const TData& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v.value())) return std::to_string(*i);
  if (const auto* s = std::get_if<std::string>(&v.value())) return *s;
  if (const auto* r = std::get_if<double>(&v.value())) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.17g", *r);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  return {};
}

std::int32_t ToInteger(const TData& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v.value())) return *i;
  if (const auto* s = std::get_if<std::string>(&v.value())) return TextToInteger(*s);
  if (const auto* r = std::get_if<double>(&v.value())) return RealToInteger(*r);
  return 0;
}

double ToReal(const TData& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v.value())) return *i;
  if (const auto* s = std::get_if<std::string>(&v.value())) return TextToReal(*s);
  if (const auto* r = std::get_if<double>(&v.value())) return *r;
  return 0;
}

bool IsTrue(const TData& v) {
  const auto* i = std::get_if<std::int32_t>(&v.value());
  return i == nullptr || *i != 0;
}

}  // namespace tamrik
