// UTF-16 (little-endian bytes, as the system reports file names) to the program's UTF-8.
#pragma once

#include <span>
#include <string>

namespace tamrik {

// An unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::span<const unsigned char> bytes);

}  // namespace tamrik
