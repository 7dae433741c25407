// The HEX file read for its check before a run. The binding is hex_file_reader_win32.
#pragma once

#include <cstdint>
#include <string>

namespace tamrik {

// Reads the HEX file away from the window thread (a file on a network share that does not
// answer must not freeze the window). Its bytes, or nothing when it cannot be read, come
// later, on the window thread, to FlashRunner::OnHexRead with the id given here; a reader may
// also answer from inside Read.
class HexFileReader {
 public:
  virtual ~HexFileReader() = default;
  virtual void Read(std::uint32_t id, const std::string& path) = 0;
};

}  // namespace tamrik
