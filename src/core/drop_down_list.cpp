/*
 * Turns a name into a list selection: SelectByName copies the items out of the list, MatchByName
 * picks an index from that copy, and Select applies it, -1 included.
 */
#include "core/drop_down_list.h"

#include <vector>

#include "core/ascii.h"

namespace tamrik {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && EqualNoCase(text.substr(0, head.size()), head);
}

}  // namespace

std::string DropDownList::SelectedText() const {
  const int i = Selected();
  return i >= 0 && i < Count() ? Item(i) : std::string();
}

std::optional<int> MatchByName(std::span<const std::string> items, std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::size_t star = name.find('*');
  std::string_view wanted = name;
  bool prefix = false;
  if (star != std::string_view::npos) {
    wanted = name.substr(0, star);
    // With "COM*" the rest is empty and differs from "COM", so the head is a prefix; "COM*COM" has
    // equal parts and wants an item equal to "COM". A lone "*" has two empty parts, so it matches
    // only an empty item.
    prefix = name.substr(star + 1) != wanted;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (prefix ? StartsWithNoCase(items[i], wanted) : EqualNoCase(items[i], wanted))
      return static_cast<int>(i);
  }
  return -1;
}

void SelectByName(DropDownList& list, std::string_view name) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  if (const std::optional<int> index = MatchByName(items, name)) list.Select(*index);
}

}  // namespace tamrik
