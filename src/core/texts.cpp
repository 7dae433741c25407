/*
 * Holds the program's wording in two languages and builds messages and numbers from it. Each
 * lookup goes through the table by TextId, and the language held by Texts picks the column; Format
 * takes its template from that same lookup and fills in the caller's values. Number and Percent
 * follow the same language, so their results can serve as values for Format. The functions at the
 * end choose the language, from a written setting first and from the system's display language
 * otherwise.
 */
#include "core/texts.h"

#include "core/ascii.h"

namespace tamrik {

// Every text, by TextId: Russian, then English.
constexpr std::array<TextRow, static_cast<std::size_t>(TextId::kCount)> kTextTable{{
    {TextId::kStatusNoChanges, "Нет изменений.", "No changes."},
    {TextId::kStatusChanged, "Прошивка изменилась!", "Firmware changed!"},
    {TextId::kStatusFlashing, "Прошиваю ...", "Flashing..."},
    {TextId::kStatusDone, "Готово.", "Done."},
    {TextId::kStatusFailed, "Ошибка прошивки!", "Flashing failed!"},
    {TextId::kWritingWord, "запись", "writing"},
    {TextId::kVerifyingWord, "проверка", "verifying"},

    {TextId::kStatusImageHint, "Есть изменения!", "Changes found!"},
    {TextId::kParamsHint, "Параметры", "Settings"},
    {TextId::kAutoFlashHint, "Автопрошивка", "Auto-flash mode"},
    {TextId::kFlashHint, "Ручная прошивка", "Manual flash mode"},
    {TextId::kConsoleShowHint, "Показывать консоль", "Console shown"},
    {TextId::kConsoleHideHint, "Прятать консоль", "Console hidden"},
    {TextId::kRefreshHint, "Обновить", "Refresh"},
    {TextId::kPortLabel, "порт Arduino", "Port"},
    {TextId::kHexLabel, "HEX-файл", "HEX file"},
    {TextId::kBoardLabel, "тип Arduino", "Board"},
    {TextId::kAvrdudeLabel, "строка AVRDUDE", "avrdude parameters"},
    {TextId::kHexEditText, "кинь на форму", "Drop the file here"},

    {TextId::kAdvicePort,
     "Порт не открылся: подключите плату, выберите её порт и закройте программу, которая его заняла.",
     "The port could not be opened: connect the board, select its port, and close any other program that is "
     "using the port."},
    {TextId::kAdviceBoard, "Плата не отвечает: проверьте порт и тип платы.",
     "The board is not responding: check the port and the board type."},
    {TextId::kAdviceHexUnreadable, "HEX-файл не читается: проверьте путь к нему.",
     "The HEX file cannot be read: check its path."},
    {TextId::kAdviceNotHex, "Это не файл Intel HEX: укажите HEX-файл, который собрал компилятор.",
     "The file is not in Intel HEX format: select the HEX file the compiler produced."},
    {TextId::kAdviceTooLarge, "Прошивка больше флеш-памяти платы: проверьте, для какой платы она собрана.",
     "The firmware does not fit in the board's flash: check which board it was built for."},
    {TextId::kAdviceConfig,
     "avrdude не прочёл avrdude.conf: он должен лежать рядом с avrdude.exe, а в пути к папке не должно быть "
     "букв, которых нет в языке системы.",
     "avrdude could not read avrdude.conf: keep it in the same folder as avrdude.exe, on a path with no "
     "letters outside the system's language."},
    {TextId::kAdviceSpeed,
     "Порт открылся, но не принял скорость: проверьте, что это порт платы, и переустановите драйвер её "
     "USB-переходника.",
     "The port opened but did not accept the baud rate: check that it is the board's port, and reinstall the "
     "driver for its USB adapter."},
    {TextId::kAdviceProgrammer,
     "avrdude не знает программатор из строки параметров: проверьте -c в Param (tamrik_uploader.ini), а без "
     "Param — что avrdude.conf лежит рядом с avrdude.exe.",
     "avrdude does not recognize the programmer in the parameters: check -c in Param (tamrik_uploader.ini); "
     "if there is no Param, check that avrdude.conf is in the same folder as avrdude.exe."},
    {TextId::kAdviceForeignConfig,
     "avrdude.conf не от этого avrdude.exe: положите рядом с avrdude.exe его собственный avrdude.conf.",
     "avrdude.conf does not belong to this avrdude.exe: put the avrdude.conf that came with it in the same "
     "folder."},

    {TextId::kHexSize, "%1 байт из %2 (%3 %)", "%1 bytes of %2 (%3%)"},
    {TextId::kHexNotHex, "HEX-файл не Intel HEX: строка %1.\nУкажите HEX-файл, который собрал компилятор.",
     "The file is not in Intel HEX format: line %1.\nSelect the HEX file the compiler produced."},
    {TextId::kHexUnfinished, "HEX-файл оборван: в нём нет последней строки.\nСоберите прошивку заново.",
     "The HEX file is incomplete: its last line is missing.\nBuild the firmware again."},
    {TextId::kHexTooLarge, "HEX-файл больше памяти платы: %1 из %2 байт.\nУменьшите скетч или проверьте тип платы.",
     "The HEX file does not fit in the board's flash: %1 bytes, %2 available.\nMake the sketch smaller or "
     "check the board type."},
    {TextId::kHexWithBootloader, "HEX-файл с загрузчиком: возьмите файл без загрузчика.",
     "The HEX file contains a bootloader: select the file without the bootloader."},
    {TextId::kHexUnreadable, "HEX-файл: avrdude не прочтёт строку %1.\nУкажите HEX-файл, который собрал компилятор.",
     "avrdude cannot read line %1 of the HEX file.\nSelect the HEX file the compiler produced."},
    {TextId::kHexSkipped,
     "HEX-файл: avrdude пропустит запись в строке %1.\nУберите знаки перед «:» (пробелы, метку BOM); каждую "
     "запись — с новой строки.",
     "avrdude would skip the record on line %1 of the HEX file.\nRemove anything before the \":\" (spaces, a "
     "byte order mark) and put each record on its own line."},
    {TextId::kHexEeprom, "HEX-файл с данными EEPROM: строка %1.\nВозьмите HEX-файл без EEPROM (avr-objcopy -R .eeprom).",
     "The HEX file contains EEPROM data: line %1.\nSelect a HEX file without EEPROM data (avr-objcopy -R "
     ".eeprom)."},
    {TextId::kHexFuses,
     "HEX-файл с фьюзами, битами защиты или сигнатурой: строка %1.\nВозьмите HEX-файл без них (avr-objcopy -R .fuse "
     "-R .lock -R .signature).",
     "The HEX file contains fuse, lock or signature data: line %1.\nSelect a HEX file without them (avr-objcopy -R "
     ".fuse -R .lock -R .signature)."},

    {TextId::kUnreadablePath,
     "avrdude не сможет прочесть путь к HEX-файлу: в нём есть символы вне кодовой страницы системы, а "
     "короткого имени у файла нет",
     "avrdude cannot read the path of the HEX file: it contains characters outside the system's code page, "
     "and the file has no short name"},
    {TextId::kExitCode, "avrdude завершился с кодом %1", "avrdude exited with code %1"},
    {TextId::kWholeOutput, "Весь вывод avrdude: правый щелчок по картинке.",
     "To see the full avrdude output, right-click the picture."},
    {TextId::kBothSpeeds, "Плата не ответила ни на %1, ни на %2 бод.", "The board did not respond at %1 or %2 baud."},
    {TextId::kTwinChosen, "Плата ответила на %1 бод: выбрана «%2»", "The board responded at %1 baud: \"%2\" selected"},
    {TextId::kTwinCannotHold, "Плата не ответила на %1 бод, а «%2» (%3 бод) этот файл не вместит.",
     "The board did not respond at %1 baud, and this file does not fit in \"%2\" (%3 baud)."},
    {TextId::kTwinOnlyUnanswered, "Файл велик для «%1», поэтому пробовал только %2 бод («%3»): плата не ответила.",
     "The file is too large for \"%1\", so only %2 baud (\"%3\") was tried: the board did not respond."},
    {TextId::kMissingPort, "Порт %1 не найден: подключите плату или выберите её порт.",
     "Port %1 was not found: connect the board or select its port."},
    {TextId::kNoBoard, "Плата не выбрана: выберите «тип Arduino» в параметрах.",
     "No board is selected: choose one under Board in Settings."},
    {TextId::kStalled,
     "Плата перестала отвечать во время записи: проверьте кабель; если у платы нет автосброса, нажмите на ней "
     "reset; прошейте снова.",
     "The board stopped responding while flashing: check the cable; if the board has no auto-reset, press its "
     "Reset button; then flash again."},
    {TextId::kAvrdudeVersion, ", версия %1", ", version %1"},
    {TextId::kOlderBuildWritten, "Предыдущая сборка записана в плату.", "The previous build was written to the board."},
    {TextId::kOlderBuildNotWritten, "Предыдущая сборка в плату не записана.",
     "The previous build was not written to the board."},
    {TextId::kStartFile, "HEX-файл: %1", "HEX file: %1"},
    {TextId::kStartPort, "Порт: %1", "Port: %1"},
    {TextId::kStartSpeed, "Скорость: %1 бод", "Speed: %1 baud"},

    {TextId::kAvrdudeNotFound,
     "avrdude.exe не найден: ни рядом с программой, ни в текущей папке, ни в папках системы и PATH",
     "avrdude.exe was not found: it is not in the program's folder, the current folder, the system folders or "
     "PATH"},
    {TextId::kAvrdudeNotStarted, "avrdude.exe не запустился: %1", "avrdude.exe could not be started: %1"},
    {TextId::kErrorNumber, "ошибка %1", "error %1"},

    {TextId::kWatchLost, "Файл не отслеживается: %1", "The file is not being watched for changes: %1"},
    {TextId::kWatchNoFolder, "Файл не отслеживается: нет папки %1", "The file is not being watched for changes: the folder %1 does not exist"},
    {TextId::kBoardMovedNote, "Плата теперь на %1", "The board is now on %1"},
    {TextId::kUnkeptSettings, "Настройки не сохраняются: нет записи в %1", "Settings are not saved: cannot write to %1"},
    {TextId::kOwnPortLabel, "порт компьютера", "built-in serial port"},
    {TextId::kInfoText, "Сделано в HiAsm.", "Made with HiAsm."},
    {TextId::kPathNotHandedOver,
     "Tamrik Uploader уже запущен из этой папки, но не принял файл:\n%1\nУкажите файл в его окне.",
     "Tamrik Uploader is already running from this folder, but it did not accept the file:\n%1\nDrop the file "
     "on its window."},
}};

namespace {
// Each row stands at its name's place (so a name without its row cannot build).
constexpr bool TextTableInOrder() {
  // Compares each row's id with its index. A row left out or swapped puts a later id at the wrong
  // index and ends the build; surplus rows already fail as too many initialisers for the array.
  for (std::size_t i = 0; i < kTextTable.size(); ++i)
    if (static_cast<std::size_t>(kTextTable[i].id) != i) return false;
  return true;
}
}  // namespace
static_assert(TextTableInOrder(), "kTextTable: one row per TextId, in TextId's order");

// The id is used directly as the index, with no search and no range check, which works because the
// order of the table is asserted above. kCount is not a valid argument: it is one past the last
// row. The view refers to the static table, so no text is copied.
std::string_view Texts::operator[](TextId id) const {
  const TextRow& row = kTextTable[static_cast<std::size_t>(id)];
  return language_ == Language::kEnglish ? row.en : row.ru;
}

// Replaces %1, %2 and so on with the values in one pass over the template. Inserted values are not
// scanned again, so a path that contains "%1" comes out unchanged. A marker may stand anywhere and
// may repeat, which lets the two languages order their values differently. Markers have a single
// digit: "%12" is the first value followed by "2".
std::string Texts::Format(TextId id, std::initializer_list<std::string_view> values) const {
  const std::string_view text = (*this)[id];
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Index of the value that the next character would name: '1' gives 0, '2' gives 1. A character
    // below '1' gives a negative difference, which becomes a huge number in std::size_t and so
    // fails the range test below. At the last character there is nothing to read ahead, and
    // values.size() fails that test too.
    const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : values.size();
    // A "%" that names no given value stays as ordinary text. In "(%3%)" with three values, "%3"
    // is replaced, while the second "%" is followed by ")" and is copied. With only two values,
    // "%3" itself would stay visible in the message.
    if (text[i] == '%' && n < values.size()) {
      out += values.begin()[n];
      // Steps over the digit; the loop's own increment then passes to the character after it.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {
// How a language writes numbers.
struct NumberStyle {
  char thousands;               // between groups of three digits
  std::string_view before_percent;  // between a number and its "%"
};
// Any language other than English gets the Russian style, the same fallback as in the table
// lookup, so words and numbers cannot disagree.
constexpr NumberStyle StyleOf(Language language) {
  return language == Language::kEnglish ? NumberStyle{',', ""} : NumberStyle{' ', " "};
}
}  // namespace

// Builds the number from its last digit forwards, inserting each digit at the front. For 1234567
// the digits 7, 6 and 5 go in first, then a separator, and the result is "1,234,567" in English
// and "1 234 567" in Russian.
std::string Texts::Number(std::uint64_t n) const {
  const char thousands = StyleOf(language_).thousands;
  std::string digits;
  int in_group = 0;
  // The body runs before the test so that 0 still gives "0" rather than an empty text.
  do {
    // The separator goes in only when a fourth digit is about to follow, so 123 gets none in front
    // and 1234 becomes "1,234".
    if (in_group++ == 3) {
      digits.insert(digits.begin(), thousands);
      // The digit inserted next already belongs to the new group, so the count restarts at 1;
      // restarting at 0 would make the later groups four digits long.
      in_group = 1;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
    n /= 10;
  } while (n != 0);
  return digits;
}

// 45 gives "45%" in English and "45 %" in Russian. The sign is part of the result, so a template
// that has its own sign after the marker, as kHexSize does, needs Number instead, or the sign
// would appear twice.
std::string Texts::Percent(std::uint64_t n) const {
  return Number(n).append(StyleOf(language_).before_percent).append("%");
}

// Accepts exactly the two-letter codes, in either case and with blanks around them: " RU " is
// Russian, while "rus" and an empty text name no language.
std::optional<Language> LanguageNamed(std::string_view value) {
  value = TrimBlanks(value);
  // Also guards the reads of value[0] and value[1] below, which need two characters.
  if (value.size() != 2) return std::nullopt;
  // Kept in lower case, because only the characters of the value are folded. The position decides
  // the result: index 0 is Russian, index 1 English.
  const std::string_view folded[] = {"ru", "en"};
  for (std::size_t i = 0; i < 2; ++i)
    if (FoldAscii(value[0]) == folded[i][0] && FoldAscii(value[1]) == folded[i][1])
      return i == 0 ? Language::kRussian : Language::kEnglish;
  return std::nullopt;
}

// A setting that names a language wins over the system. An empty or unknown one is not an error
// and leaves the choice to the display language, where everything but Russian leads to English.
Language ChooseLanguage(std::string_view key_value, unsigned display_language_id) {
  constexpr unsigned kRussianPrimary = 0x19;  // LANG_RUSSIAN
  if (const std::optional<Language> named = LanguageNamed(key_value)) return *named;
  // The low ten bits of a Windows language identifier are the primary language and the bits above
  // them the regional variant. Masking lets every variant of Russian match: 0x0419 and 0x0819 both
  // give 0x19, while 0x0409 gives 0x09 and so English.
  return (display_language_id & 0x3FF) == kRussianPrimary ? Language::kRussian : Language::kEnglish;
}

}  // namespace tamrik
