// The drop-down list shared by the board list and the port list: list only, unsorted,
// and a selection event that comes only from the user's picks.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tamrik {

class DropDownList {
 public:
  virtual ~DropDownList() = default;

  virtual int Count() const = 0;
  virtual std::string Item(int index) const = 0;
  // -1 when no item is selected (the box is blank).
  virtual int Selected() const = 0;
  // A selection made by the tool: never raises the selection event. An index outside the
  // list selects nothing.
  virtual void Select(int index) = 0;
  // Removes every item; nothing is selected afterwards.
  virtual void Clear() = 0;
  // Appends at the end; selects the first item when nothing was selected.
  virtual void Add(std::string_view text) = 0;

  // The selected item's text, empty when nothing is selected.
  std::string SelectedText() const;
};

// Where selecting by name leads in a list with these items: the index to select, -1 for no
// match (the box goes blank), or nothing for the empty name, which changes nothing.
//  - without "*": the first item equal to the name;
//  - with "*": head is the part before the first "*", rest the part after it; when rest
//    differs from head (byte for byte), the first item that begins with head, otherwise the
//    first item equal to head.
// Letters are compared without regard to case by ASCII folding only: board and port names
// are plain ASCII, so nothing wider is needed.
std::optional<int> MatchByName(std::span<const std::string> items, std::string_view name);

// Applies MatchByName to the list as a selection by the tool (no selection event).
void SelectByName(DropDownList& list, std::string_view name);

}  // namespace tamrik
