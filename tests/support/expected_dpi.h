// The display scale a test's Wine prefix was made for (scripts/test sets it per prefix), so a
// prefix that lost its setting fails instead of passing at 96.
#pragma once

#include <cstdlib>

#include "ui/main_window_layout.h"

namespace tamrik::testing {

inline int ExpectedDpi() {
  const char* dpi = std::getenv("TAMRIK_EXPECT_DPI");
  return dpi != nullptr ? std::atoi(dpi) : kDesignDpi;
}

}  // namespace tamrik::testing
