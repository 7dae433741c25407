// What the fuzz targets share. A target checks properties of the results, not only that
// nothing crashes: FUZZ_CHECK names the broken property and aborts, so libFuzzer keeps the
// input (assert() would vanish from the optimised build).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition) \
  ((condition) ? void() : ::tamrik::fuzz::Fail(#condition, __FILE__, __LINE__))

namespace tamrik::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at line feeds into at most max_parts parts, the last keeping the rest (line
// feeds included), so that text inputs stay readable in the seed corpora.
inline std::vector<std::string> Lines(std::string_view text, std::size_t max_parts) {
  std::vector<std::string> out;
  while (out.size() + 1 < max_parts) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    out.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  out.emplace_back(text);
  return out;
}

}  // namespace tamrik::fuzz
