/*
 * Splits and trims path text without asking the file system, so the path need not exist.
 * FolderPart and NamePart cut just after the same separator.
 */
#include "watch/hex_path.h"

#include "core/ascii.h"

namespace tamrik {
namespace {

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

}  // namespace

std::string CleanHexPath(std::string_view text) {
  std::string_view path = TrimBlanks(text);
  // A lone quote is both front and back; the size check keeps 1 - 2 from wrapping around.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = TrimBlanks(path.substr(1, path.size() - 2));
  return std::string(path);
}

std::string FolderPart(std::string_view path) {
  if (path.empty()) return {};
  const std::size_t at = LastSeparator(path);
  if (at == std::string_view::npos) return "\\";
  return std::string(path.substr(0, at + 1));
}

std::string NamePart(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  if (at == std::string_view::npos) return std::string(path);
  return std::string(path.substr(at + 1));
}

}  // namespace tamrik
