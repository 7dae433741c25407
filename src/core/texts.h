// Every text the user can see, in Russian and in English, in one table. The language is chosen
// once at the start (settings' Language key, else the display language) and handed, as a Texts
// value, to every part that shows a text; nothing reads it from a shared global.
//
// To add a text: give it a name at the end of its group in TextId, and its row, with both
// languages, at the same place in kTextTable (texts.cpp). A row out of order fails the build's
// check there; a row missing, or a language left empty, fails the unit test. Values go in as %1..%9 (Texts::Format);
// a quantity among them is written by Texts::Number or Texts::Percent, as the language writes numbers.
// avrdude's own lines and the system's error texts are shown as they come, never translated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tamrik {

enum class Language { kRussian, kEnglish };

enum class TextId {
  // The status tooltip, by status index (4: a run that failed), and a hidden run's phases.
  kStatusNoChanges,
  kStatusChanged,
  kStatusFlashing,
  kStatusDone,
  kStatusFailed,
  kWritingWord,
  kVerifyingWord,
  // The window's controls: tooltips of the picture and the buttons, the panel's labels and the
  // HEX box's first text.
  kStatusImageHint,
  kParamsHint,
  kAutoFlashHint,
  kFlashHint,
  kConsoleShowHint,
  kConsoleHideHint,
  kRefreshHint,
  kPortLabel,
  kHexLabel,
  kBoardLabel,
  kAvrdudeLabel,
  kHexEditText,
  // What to check after a failed run, by the reason avrdude gave (flash/failure_advice).
  kAdvicePort,
  kAdviceBoard,
  kAdviceHexUnreadable,
  kAdviceNotHex,
  kAdviceTooLarge,
  kAdviceConfig,
  kAdviceSpeed,
  kAdviceProgrammer,
  kAdviceForeignConfig,
  // The HEX file's check before a run (flash/hex_check).
  kHexSize,
  kHexNotHex,
  kHexUnfinished,
  kHexTooLarge,
  kHexWithBootloader,
  kHexUnreadable,
  kHexSkipped,
  kHexEeprom,
  kHexFuses,
  // Reasons the tool gives itself for a failed run, and the twin's note (flash/flash_run).
  kUnreadablePath,
  kExitCode,
  kWholeOutput,
  kBothSpeeds,
  kTwinChosen,
  kTwinCannotHold,
  kTwinOnlyUnanswered,
  kMissingPort,
  kNoBoard,
  kStalled,
  kAvrdudeVersion,
  kOlderBuildWritten,
  kOlderBuildNotWritten,
  // What each avrdude start was given, in the whole output.
  kStartFile,
  kStartPort,
  kStartSpeed,
  // avrdude.exe that cannot be started (flash/avrdude_launcher).
  kAvrdudeNotFound,
  kAvrdudeNotStarted,
  kErrorNumber,
  // Notes under the status: the watch, the followed port, the unkept settings.
  kWatchLost,
  kWatchNoFolder,
  kBoardMovedNote,
  kUnkeptSettings,
  // The port list's label of the computer's own serial port.
  kOwnPortLabel,
  // The "/ih" message.
  kInfoText,
  // A file named on the command line that the copy already running did not take.
  kPathNotHandedOver,
  kCount
};

struct TextRow {
  TextId id;
  std::string_view ru;
  std::string_view en;
};

// The table itself stands in texts.cpp, once in the program (a table in this header would give
// every file that uses it a copy of every text).
extern const std::array<TextRow, static_cast<std::size_t>(TextId::kCount)> kTextTable;

// The texts of one language.
class Texts {
 public:
  constexpr explicit Texts(Language language) : language_(language) {}
  constexpr Language language() const { return language_; }

  std::string_view operator[](TextId id) const;
  // The text with %1..%9 replaced by the values, in one pass (a value's own "%1" stays).
  std::string Format(TextId id, std::initializer_list<std::string_view> values) const;

  // A quantity (bytes, a percentage) as the language writes it, thousands apart: "31 008" in
  // Russian, "31,008" in English. Every shown quantity goes through it. Numbers that name
  // something rather than count it (a line of a file, a baud rate, an exit code) are written
  // plainly in both: "line 1234", "115200 baud".
  std::string Number(std::uint64_t n) const;
  // A percentage: "96 %" in Russian, "96%" in English. A text of the table that carries its
  // own "%" after a %n (the HEX size) writes it the same way.
  std::string Percent(std::uint64_t n) const;

 private:
  Language language_;
};

// The language a Language key's value names: "ru" or "en", letter case aside, blanks around
// it aside; nothing for any other value.
std::optional<Language> LanguageNamed(std::string_view value);

// The key decides when it names a language; otherwise the display language: Russian for a
// Russian one (LANGID's primary language 0x19), English for every other.
Language ChooseLanguage(std::string_view key_value, unsigned display_language_id);

}  // namespace tamrik
