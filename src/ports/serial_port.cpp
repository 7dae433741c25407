/*
 * Turns the drivers' raw entries into a list of COM names: each entry is parsed to a number, the
 * number marks a slot, and the marked slots are read back in order.
 */
#include "ports/serial_port.h"

namespace tamrik {

std::optional<int> PortNumber(std::string_view name) {
  if (name.size() < 4 || name.size() > 6 || PortNameUpper(name.substr(0, 3)) != "COM") return std::nullopt;
  const std::string_view digits = name.substr(3);
  if (digits.front() == '0') return std::nullopt;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // At most three digits get this far, so the number stays within 999 and cannot overflow.
    number = number * 10 + (c - '0');
  }
  if (number < kFirstPortNumber || number > kLastPortNumber) return std::nullopt;
  return number;
}

std::string PortNameUpper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::vector<std::string> SystemPortNames(std::span<const std::string> entries) {
  // Slots drop duplicates and sort by number: "COM10", "com3", "COM3" give COM3, COM10.
  bool present[kLastPortNumber + 1] = {};
  for (const std::string& entry : entries)
    if (const std::optional<int> n = PortNumber(entry)) present[*n] = true;
  std::vector<std::string> names;
  for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n)
    if (present[n]) names.push_back("COM" + std::to_string(n));
  return names;
}

}  // namespace tamrik
