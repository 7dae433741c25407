// Intel HEX files as the board sees them: a set of bytes at flash addresses.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tamrik::uno_sim {

struct HexImage {
  std::map<std::uint32_t, std::uint8_t> bytes;  // address -> value
  std::string error;                            // empty when the file was read whole
};

// Reads data (00), end (01), extended segment (02) and extended linear (04) address records;
// start address records (03, 05) are skipped. Any other line, a bad checksum or a missing
// end record is an error.
HexImage ReadHexFile(const std::string& path);

}  // namespace tamrik::uno_sim
