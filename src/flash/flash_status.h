// The statuses a run shows, and the sink that shows them (the status indicator implements it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/data.h"
#include "flash/avrdude_output.h"

namespace tamrik {

// The statuses, in the order of their pictures and texts (resources/stream<n>.gif).
enum class StatusIndex { kNoChanges = 0, kChanged = 1, kFlashing = 2, kDone = 3, kFailed = 4 };
inline constexpr std::size_t kStatusCount = 5;
inline constexpr std::array<StatusIndex, kStatusCount> kStatuses = {
    StatusIndex::kNoChanges, StatusIndex::kChanged, StatusIndex::kFlashing, StatusIndex::kDone, StatusIndex::kFailed};

// A status's place in a table ordered as the statuses are.
constexpr std::size_t SlotOf(StatusIndex status) { return static_cast<std::size_t>(status); }

// The status a stored value names (ToInteger; nothing counts as the first); none for a number
// outside the statuses.
inline std::optional<StatusIndex> StatusOf(const TData& value) {
  const std::int32_t n = ToInteger(value);
  if (n < 0 || n >= static_cast<std::int32_t>(kStatusCount)) return std::nullopt;
  return static_cast<StatusIndex>(n);
}

// Lines the status tooltip adds under the status text while something needs the user's eye:
// the HEX file's folder is not being watched; the settings are not being kept; the board moved
// to another port; the tool chose the board's twin (until the next run).
enum class StatusNote { kWatch, kSettings, kPort, kBoard };
inline constexpr int kStatusNoteCount = 4;

// What a run shows; the status indicator implements it.
class FlashStatusSink {
 public:
  virtual ~FlashStatusSink() = default;
  virtual void ShowStatus(StatusIndex status) = 0;
  // Sets one note's line (an empty text takes it away); the picture does not change.
  virtual void SetNote(StatusNote note, std::string_view text) = 0;
  // The failure status, with why the run failed.
  virtual void ShowFailure(std::string_view reason) = 0;
  // How far a hidden run's write or verify has come.
  virtual void ShowProgress(const FlashProgress& progress) = 0;
  // A line under the status text, until the status changes.
  virtual void ShowDetail(std::string_view /*text*/) {}
};

}  // namespace tamrik
