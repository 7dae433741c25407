// Readable values in test failure messages.
#pragma once

#include <ostream>

#include "core/data.h"

namespace tamrik {

inline void PrintTo(const TData& v, std::ostream* os) {
  if (v.IsNothing()) *os << "nothing";
  else if (v.IsInteger()) *os << "integer " << ToText(v);
  else if (v.IsText()) *os << "text \"" << ToText(v) << '"';
  else if (v.IsReal()) *os << "real " << ToReal(v);
  else *os << "stream";
}

}  // namespace tamrik
