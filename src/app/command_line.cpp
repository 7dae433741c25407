/*
 * Cuts a raw command line into tokens and reads the first argument as a switch or a full path.
 * Both readings go through FirstArgument, which splits the line afresh; no state is kept.
 */
#include "app/command_line.h"

#include "core/ascii.h"

namespace tamrik {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (pos < n) {
      if (IsBlank(line[pos])) {
        ++pos;
      } else if (line[pos] == '"' && pos + 1 < n && line[pos + 1] == '"') {
        pos += 2;
      } else {
        break;
      }
    }
    if (pos >= n) break;
    const std::size_t start = pos;
    while (pos < n && !IsBlank(line[pos])) {
      if (line[pos] == '"') {
        const std::size_t close = line.find('"', pos + 1);
        // A quote without a partner takes the rest of the line: a"b c stays one token.
        pos = close == std::string_view::npos ? n : close + 1;
      } else {
        ++pos;
      }
    }
    tokens.emplace_back(line.substr(start, pos - start));
  }
  return tokens;
}

std::string FirstArgument(std::string_view line) {
  const std::vector<std::string> tokens = SplitCommandLine(line);
  // Token 0 is the program itself, so fewer than two tokens mean no argument.
  if (tokens.size() < 2) return {};
  std::string arg = tokens[1];
  // The size test keeps a lone quote, which is both front and back, from counting as a pair.
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
  return arg;
}

bool IsInfoSwitch(std::string_view line) { return FirstArgument(line) == kInfoSwitch; }

std::string HexPathArgument(std::string_view line) {
  std::string arg = FirstArgument(line);
  const auto separator = [&](std::size_t i) { return arg.size() > i && (arg[i] == '\\' || arg[i] == '/'); };
  const char drive = static_cast<char>(FoldAscii(arg.empty() ? '\0' : arg[0]));
  // C:\x passes, while C:x and /ih come back empty.
  const bool on_drive = drive >= 'a' && drive <= 'z' && arg.size() > 1 && arg[1] == ':' && separator(2);
  const bool on_network = separator(0) && separator(1);
  if (!on_drive && !on_network) arg.clear();
  return arg;
}

}  // namespace tamrik
