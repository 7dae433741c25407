// The HEX file read from the disk for its check before a run.
#pragma once

#include <optional>
#include <string>

namespace tamrik::win32 {

// The HEX file's bytes, read before a run; nothing when it cannot be read (or is larger than
// any firmware image's file).
std::optional<std::string> ReadHexFile(const std::string& path);

}  // namespace tamrik::win32
