/*
 * Opens a file for shared reading, takes its bytes in one piece and posts them to the target
 * window under the caller's id. Read gives this work to a worker and answers with a post even when
 * no thread starts.
 */
#include "flash/hex_file_reader_win32.h"

#include <windows.h>

#include "flash/hex_check.h"
#include "win32/handle_win32.h"
#include "win32/text_win32.h"

namespace tamrik::win32 {

std::optional<std::string> ReadHexFile(const std::string& path) {
  // Shared as a compiler writing the file expects.
  const UniqueFile file(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  // The limit is checked before the buffer is allocated; a file of exactly kMaxHexFileBytes still
  // passes.
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxHexFileBytes) return std::nullopt;
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  // An empty file skips the read and gives an empty string, which is distinct from nothing.
  if (!text.empty() && !::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
    return std::nullopt;
  // If the file shrank after its size was taken, this cuts the unread zero bytes.
  text.resize(got);
  return text;
}

void HexFileReaderWin32::Read(std::uint32_t id, const std::string& path) {
  worker_.JoinOrLetGo(0);  // never waits: an older read that has not ended goes on by itself
  worker_ = WorkerThread([target = target_, id, path] {
    Post<kHexRead>(target, id, std::make_unique<std::optional<std::string>>(ReadHexFile(path)));
  });
  // Without a thread the answer is nothing, since reading here could block the caller.
  if (!worker_.joinable()) Post<kHexRead>(target_, id, std::make_unique<std::optional<std::string>>());
}

}  // namespace tamrik::win32
