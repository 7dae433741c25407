// libFuzzer target for selecting by name in a drop-down list (the stored board and port).
// Input lines: the name, then the list's items.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/drop_down_list.h"
#include "fuzz_check.h"

namespace {

std::string Folded(std::string_view s, bool upper) {
  std::string out(s);
  for (char& c : out) {
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return out;
}

// Whether an item answers the name: equal to it, or, with a "*" whose two sides differ,
// beginning with the part before it; ASCII letters in either case.
bool Answers(std::string_view item, std::string_view name) {
  const std::size_t star = name.find('*');
  const std::string head = Folded(name.substr(0, star), false);
  const std::string folded = Folded(item, false);
  if (star != std::string_view::npos && name.substr(star + 1) != name.substr(0, star))
    return folded.compare(0, head.size(), head) == 0;
  return folded == head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = tamrik::fuzz::Lines(tamrik::fuzz::AsText(data, size), 64);
  const std::string& name = lines[0];
  const std::vector<std::string> items(lines.begin() + 1, lines.end());

  const std::optional<int> match = tamrik::MatchByName(items, name);
  FUZZ_CHECK(match.has_value() == !name.empty());
  if (!match) return 0;
  FUZZ_CHECK(*match >= -1 && *match < static_cast<int>(items.size()));
  // The first item that answers, or none.
  const std::size_t end = *match < 0 ? items.size() : static_cast<std::size_t>(*match);
  for (std::size_t i = 0; i < end; ++i) FUZZ_CHECK(!Answers(items[i], name));
  if (*match >= 0) FUZZ_CHECK(Answers(items[end], name));

  // Letter case plays no part in the items, nor in a name without "*" (with one, the case of
  // the two sides decides whether they differ).
  std::vector<std::string> upper_items;
  for (const std::string& item : items) upper_items.push_back(Folded(item, true));
  FUZZ_CHECK(tamrik::MatchByName(upper_items, name) == match);
  if (name.find('*') == std::string::npos) FUZZ_CHECK(tamrik::MatchByName(items, Folded(name, false)) == match);
  // An item's own text finds it or an earlier item equal to it.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty() || items[i].find('*') != std::string::npos) continue;
    const std::optional<int> own = tamrik::MatchByName(items, items[i]);
    FUZZ_CHECK(own && *own >= 0 && *own <= static_cast<int>(i));
  }
  return 0;
}
