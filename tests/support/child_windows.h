// A window's child windows as the system lists them: in Z order, which for controls made
// one after another is their creation order (and the Tab order).
#pragma once

#include <windows.h>

#include <vector>

namespace tamrik::testing {

inline std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = ::GetWindow(parent, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

}  // namespace tamrik::testing
