// The records of a folder's changes as the system reports them in one batch.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tamrik {

// The system's action codes of a change record.
enum class ChangeAction : std::uint32_t {
  kAdded = 1,
  kRemoved = 2,
  kModified = 3,
  kRenamedOldName = 4,
  kRenamedNewName = 5,
};

struct ChangeRecord {
  std::uint32_t action = 0;
  std::string name;  // UTF-8, characters of code 32 or less removed at both ends
};

// Walks the system's chain of change records (each: offset of the next record, action code,
// name length in bytes, the UTF-16 name) in order. The walk ends after a record whose
// next-record offset is 0, at a record that would reach past the end of the batch, or when
// visit returns false.
void WalkChangeRecords(std::span<const std::uint8_t> batch, const std::function<bool(const ChangeRecord&)>& visit);

}  // namespace tamrik
