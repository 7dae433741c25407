// Letter case in paths as the system folds it: one rule for the watch's names and the single
// instance's folder.
#pragma once

#include <string>

#include "core/path_case.h"

namespace tamrik::win32 {

// The path in upper case, letter by letter as the system's case table maps it (no language's
// rules: names compare ordinally, as the file system compares them).
std::wstring UpperPath(std::wstring path);

class SystemPathCase final : public PathCase {
 public:
  std::string Folded(std::string_view text) const override;
};

}  // namespace tamrik::win32
