// Letter case as a file system folds it, for the ASCII letters only.
#pragma once

#include <string>
#include <string_view>

#include "core/path_case.h"

namespace tamrik::testing {

class AsciiPathCase : public PathCase {
 public:
  std::string Folded(std::string_view text) const override {
    std::string out(text);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
};

}  // namespace tamrik::testing
