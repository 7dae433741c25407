// The value that passes between the parts of the program, and its conversions.
//
// Texts are UTF-8 inside the program; the Win32 layer converts at its boundary.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tamrik {

// A reference to an in-memory byte stream (the animations of the status indicator).
struct StreamRef {
  const std::vector<std::uint8_t>* bytes = nullptr;
  bool operator==(const StreamRef&) const = default;
};

// nothing | integer | text | real | stream
class TData {
 public:
  using Value = std::variant<std::monostate, std::int32_t, std::string, double, StreamRef>;

  TData() = default;
  TData(std::int32_t v) : value_(v) {}                  // NOLINT(google-explicit-constructor)
  TData(std::string v) : value_(std::move(v)) {}        // NOLINT(google-explicit-constructor)
  TData(const char* v) : value_(std::string(v)) {}      // NOLINT(google-explicit-constructor)
  TData(double v) : value_(v) {}                        // NOLINT(google-explicit-constructor)
  TData(StreamRef v) : value_(v) {}                     // NOLINT(google-explicit-constructor)

  bool IsNothing() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsInteger() const { return std::holds_alternative<std::int32_t>(value_); }
  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsReal() const { return std::holds_alternative<double>(value_); }
  bool IsStream() const { return std::holds_alternative<StreamRef>(value_); }
  const Value& value() const { return value_; }

  bool operator==(const TData&) const = default;

 private:
  Value value_;
};

// Decimal digits for integers, the text itself for texts, empty for nothing and streams.
std::string ToText(const TData& v);
// Lenient reading of a text: optional sign, then digits, wrapping modulo 2^32.
// Reals round half to even. Nothing and streams give 0.
std::int32_t ToInteger(const TData& v);
double ToReal(const TData& v);
// False only for the integer 0.
bool IsTrue(const TData& v);

}  // namespace tamrik
