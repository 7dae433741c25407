// The HEX path as the tool applies it, and the split of a path into its folder and its name.
#pragma once

#include <string>
#include <string_view>

namespace tamrik {

// The HEX path as the tool applies it (to the watch and to avrdude's line): the text without
// its blanks at both ends and without one pair of double quotes around it (as Explorer's
// "Copy as path" gives it), then without the blanks that were inside the quotes.
std::string CleanHexPath(std::string_view text);

// The separator is the last "\" or "/" of the text, whichever comes last. The folder part is
// the text up to and including it ("\" alone when there is none; empty for an empty text);
// the name part is the text after it (the whole text when there is none).
std::string FolderPart(std::string_view path);
std::string NamePart(std::string_view path);

}  // namespace tamrik
