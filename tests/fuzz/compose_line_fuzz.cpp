// libFuzzer target for the composition of the avrdude parameter line from its template.
// Input lines: the template, then the port (%1), the baud rate (%2) and the HEX path (%3).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flash/board_table.h"
#include "fuzz_check.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Has(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != std::string_view::npos; }

constexpr std::string_view kMarks("\0\1", 2);  // the characters the composition uses for itself

// One left-to-right pass over the template: "%%" gives "%", a "%1", "%2" or "%3" not followed
// by a digit gives its argument. Equal to the composition as long as no inserted value can be
// scanned for a later placeholder: the port and the baud rate hold no "%".
std::string OnePass(std::string_view t, const std::array<std::string, 3>& arguments) {
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    const bool percent = t[i] == '%' && i + 1 < t.size();
    if (percent && t[i + 1] == '%') {
      out += '%';
      i += 2;
    } else if (percent && t[i + 1] >= '1' && t[i + 1] <= '3' && !(i + 2 < t.size() && IsDigit(t[i + 2]))) {
      out += arguments[static_cast<std::size_t>(t[i + 1] - '1')];
      i += 2;
    } else {
      out += t[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = tamrik::fuzz::Lines(tamrik::fuzz::AsText(data, size), 4);
  lines.resize(4);
  const std::string& line_template = lines[0];
  const std::array<std::string, 3> arguments{lines[1], lines[2], lines[3]};

  const std::string line = tamrik::ComposeLine(line_template, arguments);
  if (!Has(line_template, "%") && !Has(line_template, kMarks)) FUZZ_CHECK(line == line_template);
  bool marks = Has(line_template, kMarks);
  for (const std::string& a : arguments) marks = marks || Has(a, kMarks);
  if (marks) return 0;
  FUZZ_CHECK(!Has(line, kMarks));
  if (Has(arguments[0], "%") || Has(arguments[1], "%")) return 0;
  FUZZ_CHECK(line == OnePass(line_template, arguments));
  constexpr std::string_view kBuiltIn = tamrik::CommandFormatter::kBuiltInTemplate;
  FUZZ_CHECK(tamrik::ComposeLine(kBuiltIn, arguments) == OnePass(kBuiltIn, arguments));
  return 0;
}
