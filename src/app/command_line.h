// The command line: the switch "/ih" shows an information message; a full path is a HEX file
// handed over as Windows hands files to a program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamrik {

// Splits a command line into tokens. A token begins at the first character above 32; a
// pair of double quotes where a token would begin is skipped like a blank. A token ends
// before the next character of code 32 or less, except inside a quoted span, which runs
// up to and including the next double quote (or the end). Quotes stay in the tokens.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The first argument (the second token), with one pair of surrounding quotes removed.
std::string FirstArgument(std::string_view line);

// True when the first argument is exactly "/ih", letter case significant.
bool IsInfoSwitch(std::string_view line);

// The HEX file handed over on the command line, as Windows hands a file to a program (dropped
// on the program's icon, "Open with", an editor's external tool): the first argument when it is
// a full path, a drive letter with a colon and a separator or a network path ("\\server\...").
// Empty for every other argument, which keeps its meaning.
std::string HexPathArgument(std::string_view line);

inline constexpr std::string_view kInfoSwitch = "/ih";
// The message is TextId::kInfoText.
inline constexpr std::string_view kInfoCaption = "HiAsm Info";

}  // namespace tamrik
