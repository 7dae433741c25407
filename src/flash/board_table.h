// The board table and the avrdude parameter line.
//
// The board picked in the board list fixes the serial baud rate (by its place in the list);
// the parameter line is composed from a template with the placeholders %1 (port), %2 (baud
// rate) and %3 (HEX path), anew whenever one of them changes, and the launchers read the
// line composed last.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/data.h"
#include "core/drop_down_list.h"
#include "settings/settings_store.h"

namespace tamrik {

// The ATmega328P's flash: all that a programmer other than the bootloader may write.
inline constexpr std::uint32_t kChipFlashBytes = 32768;
// What a bootloader leaves for the sketch: Optiboot (115200 baud) takes 512 bytes, the older
// bootloaders (57600 baud) 2 KB at the top of the flash.
inline constexpr std::uint32_t kOptibootRoom = 32256;
inline constexpr std::uint32_t kOldBootloaderRoom = 30720;

struct Board {
  std::string_view name;  // as listed in the board list and stored in the settings
  std::string_view baud;  // the text of %2
  std::uint32_t room;     // bytes of flash below the bootloader
  int twin;               // the same board with the other bootloader's speed, -1 when none
};

// In the order of the board list: a board's index is its baud rate's index. Boards are stored
// by name, so a new one goes at the end. Nanos sold since 2018 carry the bootloader of the Uno
// (Optiboot), which talks at 115200 baud; at 57600 they do not answer. The two Nanos are twins:
// a run that finds no bootloader at one's speed tries the other's.
inline constexpr std::array<Board, 5> kBoards{{
    {"Uno", "115200", kOptibootRoom, -1},
    {"Nano", "57600", kOldBootloaderRoom, 4},
    {"Pro Mini", "57600", kOldBootloaderRoom, -1},
    {"Duemilanove", "57600", kOldBootloaderRoom, -1},
    {"Nano 115200", "115200", kOptibootRoom, 1},
}};

// The board at index, or nothing outside the table.
const Board* BoardAt(int index);

// Fills a new board list with the boards in table order; the first, "Uno", becomes selected.
void AddBoards(DropDownList& list);

// Baud rates looked up by the board's index. Keeps the text found by the last lookup (empty
// before the first and after one outside the table) and its index (-1 likewise).
class BaudTable {
 public:
  void Lookup(int index);
  const std::string& found() const { return found_; }
  int index() const { return index_; }

 private:
  std::string found_;
  int index_ = -1;
};

// The line from the template and the three argument texts:
//  1. every "%%", left to right without overlap, becomes a character of code 0;
//  2. for n = 1, 2, 3: each "%n" not followed by a decimal digit is replaced by a character
//     of code 1 followed by argument n, the scan going on after the inserted text (so the
//     value is scanned for the later placeholders, and the marker keeps a placeholder right
//     before it from seeing an inserted leading digit); a "%n" followed by a digit stays;
//  3. the code-1 markers are removed and each code-0 character becomes "%".
std::string ComposeLine(std::string_view line_template, const std::array<std::string, 3>& arguments);

// The template's placeholders: %1 the port, %2 the baud rate, %3 the HEX path.
enum class Placeholder { kPort = 1, kBaud = 2, kHex = 3 };

// Composes and keeps the parameter line.
class CommandFormatter {
 public:
  // Port prefix \\.\ names the device namespace, which reaches COM10 and above as well.
  static constexpr std::string_view kBuiltInTemplate =
      R"(-F -v -pm328p -cstk500v1 -P\\.\%1 -b%2 -D -Uflash:w:"%3":i)";

  // The arguments, read at the moment of each composition.
  struct Sources {
    std::function<std::string()> port;      // %1: the selected port's name, empty when none
    std::function<std::string()> baud;      // %2: the text the baud table found last
    std::function<std::string()> hex_path;  // %3: the current text of the HEX field
  };

  explicit CommandFormatter(Sources sources) : sources_(std::move(sources)) {}

  // The template becomes the value as text, used exactly as written. An empty text (the
  // template setting missing or empty) leaves the built-in template: an empty template
  // would give an empty line and make every run fail.
  void SetTemplate(const TData& value);
  // Builds the line from the template and the arguments read now, and keeps it.
  void Compose();
  // The line composed last, empty before the first composition. Reading never composes.
  const std::string& line() const { return line_; }
  const std::string& line_template() const { return template_; }
  // True when the template takes the placeholder somewhere.
  bool Uses(Placeholder placeholder) const;
  // The line as Compose would build it now, with another baud rate; nothing is kept.
  std::string ComposeAtBaud(std::string_view baud) const;

 private:
  Sources sources_;
  std::string template_{kBuiltInTemplate};
  std::string line_;
};

// The board as a run needs it beyond the line composed last.
class RunBoard {
 public:
  virtual ~RunBoard() = default;
  // The board's index in kBoards, -1 when none is selected.
  virtual int board() const = 0;
  // True when the template takes the placeholder.
  virtual bool TemplateUses(Placeholder placeholder) const = 0;
  // True when the template is the built-in one (no hand-written parameter line).
  virtual bool BuiltInTemplate() const = 0;
  // The line with another baud rate, composed now.
  virtual std::string LineAtBaud(std::string_view baud) const = 0;
  // The tool's own choice of board: selected, and stored as the user's pick is.
  virtual void Choose(int index) = 0;
};

// The board list's behaviour: the user's pick and the restore at startup.
class BoardChoice final : public RunBoard {
 public:
  BoardChoice(DropDownList& list, BaudTable& bauds, CommandFormatter& formatter, SettingsStore& store)
      : list_(list), bauds_(bauds), formatter_(formatter), store_(store) {}

  // The user picked the item at index: the baud rate is looked up and the line composed,
  // then the selected board's name is written to the board setting.
  void OnPicked(int index);
  // With the stored board name, at startup: selected by name (no event), the baud rate looked
  // up with the selected index (-1 when none) and the line composed. Nothing is written.
  void Restore(const TData& stored_name);
  // The tool's own choice (the board answered at its twin's speed): selected without an event,
  // the baud rate looked up and the line composed, then the board's name is written.
  void Choose(int index) override;

  int board() const override { return bauds_.index(); }
  bool TemplateUses(Placeholder placeholder) const override { return formatter_.Uses(placeholder); }
  bool BuiltInTemplate() const override { return formatter_.line_template() == CommandFormatter::kBuiltInTemplate; }
  std::string LineAtBaud(std::string_view baud) const override { return formatter_.ComposeAtBaud(baud); }

 private:
  void LookupAndCompose(int index);

  DropDownList& list_;
  BaudTable& bauds_;
  CommandFormatter& formatter_;
  SettingsStore& store_;
};

}  // namespace tamrik
