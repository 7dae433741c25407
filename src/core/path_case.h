// Letter case in file names: the file system ignores it ("Blink.HEX" names "blink.hex"), so
// names and paths are compared in one case, folded as the system folds them.
#pragma once

#include <string>
#include <string_view>

namespace tamrik {

class PathCase {
 public:
  virtual ~PathCase() = default;
  // The text (UTF-8) with every letter in the case the system compares file names in.
  virtual std::string Folded(std::string_view text) const = 0;
};

}  // namespace tamrik
