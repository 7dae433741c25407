/*
 * Turns a board's place in the list into a baud rate text and fills the avrdude parameter template
 * with port, baud rate and HEX path. A pick, a restore and the tool's own choice share one path:
 * the lookup in BaudTable, then CommandFormatter::Compose, which keeps the line. The formatter
 * holds no arguments itself but pulls them through its source functions at each composition.
 */
#include "flash/board_table.h"

#include <algorithm>

#include "settings/settings.h"

namespace tamrik {
namespace {

constexpr char kPercentMark = '\0';
constexpr char kValueMark = '\1';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

}  // namespace

void AddBoards(DropDownList& list) {
  for (const Board& b : kBoards) list.Add(b.name);
}

const Board* BoardAt(int index) {
  return index >= 0 && index < static_cast<int>(kBoards.size()) ? &kBoards[static_cast<std::size_t>(index)] : nullptr;
}

void BaudTable::Lookup(int index) {
  const Board* board = BoardAt(index);
  found_ = board != nullptr ? std::string(board->baud) : std::string();
  index_ = board != nullptr ? index : -1;
}

std::string ComposeLine(std::string_view line_template, const std::array<std::string, 3>& arguments) {
  std::string work(line_template);
  // Done first so that an escaped percent can't form a placeholder: "%%1" becomes code 0 and "1",
  // matches no token and ends as "%1".
  ReplaceAll(work, "%%", std::string_view(&kPercentMark, 1));
  for (int n = 1; n <= 3; ++n) {
    const std::string token = "%" + std::to_string(n);
    const std::string& value = arguments[static_cast<std::size_t>(n - 1)];
    std::size_t pos = work.find(token);
    while (pos != std::string::npos) {
      const std::size_t after = pos + token.size();
      if (after < work.size() && IsDigit(work[after])) {
        pos = work.find(token, pos + 1);
        continue;
      }
      // Without the marker, "%2%1" with the port text "7" would read "%27" in the pass for 2 and
      // stay unfilled.
      work.replace(pos, token.size(), kValueMark + value);
      pos = work.find(token, pos + 1 + value.size());
    }
  }
  std::erase(work, kValueMark);
  std::replace(work.begin(), work.end(), kPercentMark, '%');
  return work;
}

void CommandFormatter::SetTemplate(const TData& value) {
  std::string text = ToText(value);
  template_ = text.empty() ? std::string(kBuiltInTemplate) : std::move(text);
}

namespace {
std::string Read(const std::function<std::string()>& source) { return source ? source() : std::string(); }
}  // namespace

void CommandFormatter::Compose() {
  line_ = ComposeLine(template_, {Read(sources_.port), Read(sources_.baud), Read(sources_.hex_path)});
}

bool CommandFormatter::Uses(Placeholder placeholder) const {
  // A value no template holds: it shows in the line only where the placeholder's argument was
  // put in.
  const std::string mark(1, '\2');
  std::array<std::string, 3> arguments;
  // kPort is 1, so kHex lands at index 2. The mark must differ from codes 0 and 1, which
  // ComposeLine rewrites or removes.
  arguments[static_cast<std::size_t>(placeholder) - static_cast<std::size_t>(Placeholder::kPort)] = mark;
  return ComposeLine(template_, arguments).find(mark) != std::string::npos;
}

std::string CommandFormatter::ComposeAtBaud(std::string_view baud) const {
  return ComposeLine(template_, {Read(sources_.port), std::string(baud), Read(sources_.hex_path)});
}

void BoardChoice::LookupAndCompose(int index) {
  // The baud source gives the text found last, so composing first would put the previous board's
  // rate into the line.
  bauds_.Lookup(index);
  formatter_.Compose();
}

void BoardChoice::OnPicked(int index) {
  LookupAndCompose(index);
  WriteSetting(store_, kBoardSetting, TData(list_.SelectedText()));
}

void BoardChoice::Choose(int index) {
  // OnPicked stores the list's selected text, not the name at index, so the selection has to move
  // first.
  list_.Select(index);
  OnPicked(index);
}

void BoardChoice::Restore(const TData& stored_name) {
  SelectByName(list_, ToText(stored_name));
  LookupAndCompose(list_.Selected());
}

}  // namespace tamrik
