// The recorded avrdude output the tests read from the source tree (tests/unit/data).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tamrik::testing {

// The whole file at this path under the source tree, byte for byte; empty when it cannot be read.
inline std::string SourceFile(const std::filesystem::path& relative) {
  std::ifstream in(std::filesystem::path(TAMRIK_SOURCE_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Real avrdude output as a hidden run reads it: tests/unit/data/avrdude/<name>.txt.
inline std::string AvrdudeSample(const std::string& name) {
  return SourceFile(std::filesystem::path("tests/unit/data/avrdude") / (name + ".txt"));
}

// What one avrdude version wrote against the simulated board:
// tests/unit/data/avrdude_versions/<version>/<name>.txt.
inline std::string AvrdudeTranscript(const std::string& version, const std::string& name) {
  return SourceFile(std::filesystem::path("tests/unit/data/avrdude_versions") / version / (name + ".txt"));
}

}  // namespace tamrik::testing
