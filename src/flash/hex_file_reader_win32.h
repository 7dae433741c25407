// The HEX file read from the disk for its check before a run, on a worker: a path on a
// network share whose server does not answer would hold the window for the network's timeout.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "flash/hex_file_reader.h"
#include "win32/messages_win32.h"
#include "win32/worker_thread_win32.h"

namespace tamrik::win32 {

// The file's bytes, or nothing when it cannot be read (the list is in win32/messages_win32.h).
template <>
struct MessagePayload<kHexRead> : Owned<std::optional<std::string>> {};

// Each read runs on a worker of its own and posts kHexRead to the target window. A read still
// running when the next one starts, or at the release, is let go: it owns its path and ends by
// itself (its late bytes are dropped by their id, or its post fails with the window gone).
class HexFileReaderWin32 final : public HexFileReader {
 public:
  explicit HexFileReaderWin32(HWND target) : target_(target) {}
  ~HexFileReaderWin32() override { worker_.JoinOrLetGo(0); }
  HexFileReaderWin32(const HexFileReaderWin32&) = delete;
  HexFileReaderWin32& operator=(const HexFileReaderWin32&) = delete;

  void Read(std::uint32_t id, const std::string& path) override;

 private:
  HWND target_;
  WorkerThread worker_;
};

// The HEX file's bytes, read before a run; nothing when it cannot be read, or is larger than
// kMaxHexFileBytes.
std::optional<std::string> ReadHexFile(const std::string& path);

}  // namespace tamrik::win32
