// Every text the user can see, in Russian and in English, in one table. The language is chosen
// once at the start (settings' Language key, else the display language) and handed, as a Texts
// value, to every part that shows a text; nothing reads it from a shared global.
//
// To add a text: give it a name at the end of its group in TextId, and its row, with both
// languages, at the same place in kTextTable. A row out of order or a language left empty
// fails the build's check below and the unit test. Values go in as %1..%9 (Texts::Format).
// avrdude's own lines and the system's error texts are shown as they come, never translated.
#pragma once

#include <array>
#include <cstddef>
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
  // The HEX file's check before a run (flash/hex_check).
  kHexSize,
  kHexNotHex,
  kHexUnfinished,
  kHexTooLarge,
  kHexWithBootloader,
  // Reasons the tool gives itself for a failed run, and the twin's note (flash/flash_run).
  kUnreadablePath,
  kExitCode,
  kWholeOutput,
  kBothSpeeds,
  kTwinChosen,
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
  kCount
};

struct TextRow {
  TextId id;
  std::string_view ru;
  std::string_view en;
};

inline constexpr std::array<TextRow, static_cast<std::size_t>(TextId::kCount)> kTextTable{{
    {TextId::kStatusNoChanges, "Нет изменений.", "No changes."},
    {TextId::kStatusChanged, "Прошивка изменилась!", "Firmware changed!"},
    {TextId::kStatusFlashing, "Прошиваю ...", "Flashing ..."},
    {TextId::kStatusDone, "Готово.", "Done."},
    {TextId::kStatusFailed, "Ошибка прошивки!", "Flashing failed!"},
    {TextId::kWritingWord, "запись", "writing"},
    {TextId::kVerifyingWord, "проверка", "verifying"},

    {TextId::kStatusImageHint, "Есть изменения!", "Changes found!"},
    {TextId::kParamsHint, "Параметры", "Settings"},
    {TextId::kAutoFlashHint, "Автопрошивка", "Auto flash"},
    {TextId::kFlashHint, "Ручная прошивка", "Manual flash"},
    {TextId::kConsoleShowHint, "Показывать консоль", "Show console"},
    {TextId::kConsoleHideHint, "Прятать консоль", "Hide console"},
    {TextId::kRefreshHint, "Обновить", "Refresh"},
    {TextId::kPortLabel, "порт Arduino", "Port"},
    {TextId::kHexLabel, "HEX-файл", "HEX file"},
    {TextId::kBoardLabel, "тип Arduino", "Board"},
    {TextId::kAvrdudeLabel, "строка AVRDUDE", "AVRDUDE line"},
    {TextId::kHexEditText, "кинь на форму", "drop it here"},

    {TextId::kAdvicePort,
     "Порт не открылся: подключите плату, выберите её порт и закройте программу, которая его заняла.",
     "The port did not open: connect the board, choose its port and close the program that holds it."},
    {TextId::kAdviceBoard, "Плата не отвечает: проверьте порт и тип платы.",
     "The board does not answer: check the port and the board type."},
    {TextId::kAdviceHexUnreadable, "HEX-файл не читается: проверьте путь к нему.",
     "The HEX file cannot be read: check its path."},
    {TextId::kAdviceNotHex, "Это не файл Intel HEX: укажите HEX-файл, который собрал компилятор.",
     "This is no Intel HEX file: choose the HEX file the compiler built."},
    {TextId::kAdviceTooLarge, "Прошивка больше флеш-памяти платы: проверьте, для какой платы она собрана.",
     "The firmware is larger than the board's flash: check which board it was built for."},
    {TextId::kAdviceConfig,
     "avrdude не прочёл avrdude.conf: он должен лежать рядом с avrdude.exe, а в пути к папке не должно быть "
     "букв, которых нет в языке системы.",
     "avrdude could not read avrdude.conf: keep it beside avrdude.exe, in a folder whose path has no letters "
     "outside the system's language."},
    {TextId::kAdviceSpeed,
     "Порт открылся, но не принял скорость: проверьте, что это порт платы, и переустановите драйвер её "
     "USB-переходника.",
     "The port opened but did not take the baud rate: check that it is the board's port, and reinstall the "
     "driver of its USB adapter."},
    {TextId::kAdviceProgrammer,
     "avrdude не знает программатор из строки параметров: проверьте -c в Param (tamrik_uploader.ini), а без "
     "Param — что avrdude.conf лежит рядом с avrdude.exe.",
     "avrdude does not know the programmer of the parameter line: check -c in Param (tamrik_uploader.ini), "
     "and without Param, that avrdude.conf lies beside avrdude.exe."},

    {TextId::kHexSize, "%1 байт из %2 (%3 %)", "%1 bytes of %2 (%3 %)"},
    {TextId::kHexNotHex, "HEX-файл не Intel HEX: строка %1.\nУкажите HEX-файл, который собрал компилятор.",
     "The HEX file is not Intel HEX: line %1.\nChoose the HEX file the compiler built."},
    {TextId::kHexUnfinished, "HEX-файл оборван: в нём нет последней строки.\nСоберите прошивку заново.",
     "The HEX file is cut short: its last line is missing.\nBuild the firmware again."},
    {TextId::kHexTooLarge, "HEX-файл больше памяти платы: %1 из %2 байт.\nУменьшите скетч или проверьте тип платы.",
     "The HEX file is larger than the board's memory: %1 of %2 bytes.\nMake the sketch smaller or check the "
     "board type."},
    {TextId::kHexWithBootloader, "HEX-файл с загрузчиком: возьмите файл без загрузчика.",
     "The HEX file holds a bootloader: take the file without the bootloader."},

    {TextId::kUnreadablePath,
     "avrdude не сможет прочесть путь к HEX-файлу: в нём есть символы вне кодовой страницы системы, а "
     "короткого имени у файла нет",
     "avrdude cannot read the HEX file's path: it has characters outside the system's code page, and the "
     "file has no short name"},
    {TextId::kExitCode, "avrdude завершился с кодом %1", "avrdude ended with exit code %1"},
    {TextId::kWholeOutput, "Весь вывод avrdude: правый щелчок по картинке.",
     "All of avrdude's output: right-click the picture."},
    {TextId::kBothSpeeds, "Плата не ответила ни на %1, ни на %2 бод.", "The board answered neither at %1 nor at %2 baud."},
    {TextId::kTwinChosen, "Плата ответила на %1 бод: выбрана «%2»", "The board answered at %1 baud: \"%2\" chosen"},

    {TextId::kAvrdudeNotFound,
     "avrdude.exe не найден: ни рядом с программой, ни в текущей папке, ни в папках системы и PATH",
     "avrdude.exe not found: not beside the program, nor in the current folder, the system's folders or PATH"},
    {TextId::kAvrdudeNotStarted, "avrdude.exe не запустился: %1", "avrdude.exe did not start: %1"},
    {TextId::kErrorNumber, "ошибка %1", "error %1"},

    {TextId::kWatchLost, "Файл не отслеживается: %1", "The file is not watched: %1"},
    {TextId::kWatchNoFolder, "Файл не отслеживается: нет папки %1", "The file is not watched: no folder %1"},
    {TextId::kBoardMovedNote, "Плата теперь на %1", "The board is now on %1"},
    {TextId::kUnkeptSettings, "Настройки не сохраняются: нет записи в %1", "Settings are not kept: cannot write %1"},
    {TextId::kOwnPortLabel, "порт компьютера", "computer's port"},
    {TextId::kInfoText, "Сделано в HiAsm.", "Made with HiAsm."},
}};

// Each row stands at its name's place (so a name without its row cannot build).
constexpr bool TextTableInOrder() {
  for (std::size_t i = 0; i < kTextTable.size(); ++i)
    if (static_cast<std::size_t>(kTextTable[i].id) != i) return false;
  return true;
}
static_assert(TextTableInOrder(), "kTextTable: one row per TextId, in TextId's order");

// The texts of one language.
class Texts {
 public:
  constexpr explicit Texts(Language language) : language_(language) {}
  constexpr Language language() const { return language_; }

  constexpr std::string_view operator[](TextId id) const {
    const TextRow& row = kTextTable[static_cast<std::size_t>(id)];
    return language_ == Language::kEnglish ? row.en : row.ru;
  }
  // The text with %1..%9 replaced by the values, in one pass (a value's own "%1" stays).
  std::string Format(TextId id, std::initializer_list<std::string_view> values) const;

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
