#include "win32/path_case_win32.h"

#include <windows.h>

#include "win32/text_win32.h"

namespace tamrik::win32 {

std::wstring UpperPath(std::wstring path) {
  // Without LCMAP_LINGUISTIC_CASING the mapping follows the file system's rules, the same in
  // every language (no Turkish dotted I).
  if (!path.empty())
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.data(), static_cast<int>(path.size()), path.data(),
                    static_cast<int>(path.size()), nullptr, nullptr, 0);
  return path;
}

std::string SystemPathCase::Folded(std::string_view text) const { return Narrow(UpperPath(Widen(text))); }

}  // namespace tamrik::win32
