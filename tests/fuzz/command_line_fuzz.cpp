// libFuzzer target for the command line: the tokenizer, the "/ih" switch and the HEX file
// handed over.
// The whole input is a command line; for the switch checks, its first line also serves as a
// program path and the rest as what follows the switch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz_check.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Without(std::string_view text, bool (*drop)(char)) {
  std::string out;
  for (char c : text)
    if (!drop(c)) out += c;
  return out;
}

bool IsBlankOrQuote(char c) { return IsBlank(c) || c == '"'; }
bool IsQuote(char c) { return c == '"'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tamrik::FirstArgument;
  using tamrik::IsInfoSwitch;
  using tamrik::SplitCommandLine;
  const std::string_view line = tamrik::fuzz::AsText(data, size);

  const std::vector<std::string> tokens = SplitCommandLine(line);
  std::string joined;
  for (const std::string& t : tokens) {
    // A token begins with a character above 32 and never with an empty pair of quotes.
    FUZZ_CHECK(!t.empty() && !IsBlank(t[0]));
    FUZZ_CHECK(t.size() < 2 || t[0] != '"' || t[1] != '"');
    // A blank belongs to a token only inside a quoted span.
    std::size_t quotes = 0;
    for (char c : t) {
      if (c == '"') ++quotes;
      FUZZ_CHECK(!IsBlank(c) || quotes % 2 == 1);
    }
    joined += (joined.empty() ? "" : " ") + t;
  }
  // Only blanks and quotes are dropped between tokens: no other character is lost or doubled.
  FUZZ_CHECK(Without(line, IsBlankOrQuote) == Without(joined, IsBlankOrQuote));
  // Tokens written back with single blanks split into the same tokens, and so they do with an
  // empty pair of quotes where each begins.
  FUZZ_CHECK(SplitCommandLine(joined) == tokens);
  std::string paired;
  for (const std::string& t : tokens) paired += " \"\"" + t;
  FUZZ_CHECK(SplitCommandLine(paired) == tokens);
  FUZZ_CHECK(FirstArgument(line).empty() == (tokens.size() < 2));
  FUZZ_CHECK(IsInfoSwitch(line) == (FirstArgument(line) == "/ih"));
  // A handed-over HEX file is the first argument itself, never the switch.
  const std::string handed = tamrik::HexPathArgument(line);
  FUZZ_CHECK(handed.empty() || handed == FirstArgument(line));
  FUZZ_CHECK(handed.empty() || !IsInfoSwitch(line));

  // The switch after any program path, quoted or not, whatever follows it after a blank.
  // A short path and rest are enough here, and keep the many splits below fast.
  const std::vector<std::string> parts = tamrik::fuzz::Lines(line, 2);
  std::string path = Without(parts[0].substr(0, 64), IsQuote);
  if (path.empty()) path = "t.exe";
  std::string bare_path = Without(path, IsBlankOrQuote);
  if (bare_path.empty()) bare_path = "t.exe";
  const std::string rest = parts.size() > 1 ? parts[1].substr(0, 64) : std::string();
  const std::string quoted_path = "\"" + path + "\"";
  for (const std::string& program : {quoted_path, bare_path}) {
    for (const char* written : {"/ih", "\"/ih\""}) {
      const std::string head = program + " " + written;
      FUZZ_CHECK(IsInfoSwitch(head));
      FUZZ_CHECK(IsInfoSwitch(head + " " + rest));
      FUZZ_CHECK(IsInfoSwitch(head + "\t" + rest));
      FUZZ_CHECK(IsInfoSwitch(program + " \"\"" + written + " " + rest));
      // Anything other than a blank right after the switch makes it another argument.
      if (!rest.empty() && !IsBlank(rest[0])) FUZZ_CHECK(!IsInfoSwitch(head + rest));
    }
    FUZZ_CHECK(!IsInfoSwitch(program + " /IH " + rest));
    FUZZ_CHECK(!IsInfoSwitch(program + " x /ih"));
  }
  return 0;
}
