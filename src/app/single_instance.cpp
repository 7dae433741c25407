/*
 * Makes the name of a folder's mark, from its identity where that is usable and otherwise from a
 * hash of its path. The words "id-" and "path-" keep the two kinds of name apart.
 */
#include "app/single_instance.h"

#include <cstdio>

namespace tamrik {
namespace {

std::string Hex(std::uint64_t value, int digits) {
  // Room for the 16 hex digits of a 64-bit value and the terminator; 0x1a2b with 8 digits gives
  // 00001a2b.
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

// FNV-1a, 64 bits: the name must stay short and use no backslash.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // Read as unsigned: a signed byte from 0x80 up would be sign-extended and change the hash.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace

std::string NotHandedOverText(std::string_view path, const Texts& texts) {
  return texts.Format(TextId::kPathNotHandedOver, {path});
}

std::string InstanceObjectName(std::uint32_t volume_serial, std::uint64_t file_index) {
  return std::string(SingleInstance::kNamePrefix) + "id-" + Hex(volume_serial, 8) + "-" + Hex(file_index, 16);
}

std::string InstanceObjectName(std::string_view folder_upper) {
  return std::string(SingleInstance::kNamePrefix) + "path-" + Hex(Fnv1a(folder_upper), 16);
}

bool UsesFolderId(const std::optional<FolderId>& id) { return id && id->file_index != 0; }

std::string InstanceObjectName(const std::optional<FolderId>& id, std::string_view folder_upper) {
  if (UsesFolderId(id)) return InstanceObjectName(id->volume_serial, id->file_index);
  return InstanceObjectName(folder_upper);
}

}  // namespace tamrik
