// Character rules the program's texts share: blanks are the codes 32 and below, and letters
// are compared without regard to case by ASCII folding only (the names compared, boards,
// ports and avrdude's words, are plain ASCII).
#pragma once

#include <algorithm>
#include <string_view>

namespace tamrik {

constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

constexpr char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text without its blanks at both ends.
constexpr std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// True when the word occurs in the text, letters compared by ASCII folding.
inline bool ContainsFolded(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(),
                     [](char a, char b) { return FoldAscii(a) == FoldAscii(b); }) != text.end();
}

}  // namespace tamrik
