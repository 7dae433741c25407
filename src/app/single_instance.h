// One tool per folder. Two copies started from the same folder share one settings file and
// one board and port: a rebuild would be flashed twice onto one port. The second copy brings
// the running window forward and ends; copies in different folders (one per board) run side
// by side.
//
// A named system object marks the tool running for its folder. Its name comes from the
// folder's identity where the system gives one (volume serial number and file index), so the
// same folder reached by another path (a short name, a mapped drive, a link) is still the same;
// otherwise from the folder's path in upper case (paths compare without regard to case).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/texts.h"

namespace tamrik {

struct SingleInstance {
  // The session's namespace: one user's copies, not another's on the same machine.
  static constexpr std::string_view kNamePrefix = "Local\\TamrikUploader-";
  // How long a second copy waits for the first to have its window (both started at once).
  static constexpr std::uint32_t kWaitForWindowMs = 5000;
  static constexpr std::uint32_t kPollMs = 20;
};

// What a later copy says when the file it was given could not be handed to the copy that
// runs for the folder (an elevated copy, whose window takes no message from this one; a
// window closing): the file would otherwise be lost without a word.
std::string NotHandedOverText(std::string_view path, const Texts& texts);

std::string InstanceObjectName(std::uint32_t volume_serial, std::uint64_t file_index);
// The folder's path, already in upper case (UTF-8).
std::string InstanceObjectName(std::string_view folder_upper);

// The folder's identity on its volume, as the system reports it.
struct FolderId {
  std::uint32_t volume_serial = 0;
  std::uint64_t file_index = 0;
};
// The name of the folder's mark: by its identity when the system gives a usable one, else by
// its normalised path in upper case. A share that reports file index 0 for every folder gives
// no usable identity (every folder of it would share one mark).
std::string InstanceObjectName(const std::optional<FolderId>& id, std::string_view folder_upper);
// Whether the mark is named by the identity (and the path is not needed).
bool UsesFolderId(const std::optional<FolderId>& id);

}  // namespace tamrik
