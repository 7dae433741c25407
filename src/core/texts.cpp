#include "core/texts.h"

#include "core/ascii.h"

namespace tamrik {

// Every text, by TextId: Russian, then English.
constexpr std::array<TextRow, static_cast<std::size_t>(TextId::kCount)> kTextTable{{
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
    {TextId::kAdviceForeignConfig,
     "avrdude.conf не от этого avrdude.exe: положите рядом с avrdude.exe его собственный avrdude.conf.",
     "avrdude.conf is not this avrdude.exe's own: put its own avrdude.conf beside avrdude.exe."},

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
    {TextId::kHexUnreadable, "HEX-файл: avrdude не прочтёт строку %1.\nУкажите HEX-файл, который собрал компилятор.",
     "The HEX file: avrdude cannot read line %1.\nChoose the HEX file the compiler built."},
    {TextId::kHexSkipped,
     "HEX-файл: avrdude пропустит запись в строке %1.\nУберите знаки перед «:» (пробелы, метку BOM); каждую "
     "запись — с новой строки.",
     "The HEX file: avrdude would skip the record on line %1.\nRemove what stands before \":\" (blanks, a byte "
     "order mark); put each record on a line of its own."},
    {TextId::kHexEeprom, "HEX-файл с данными EEPROM: строка %1.\nВозьмите HEX-файл без EEPROM (avr-objcopy -R .eeprom).",
     "The HEX file holds EEPROM data: line %1.\nTake the HEX file without EEPROM (avr-objcopy -R .eeprom)."},
    {TextId::kHexFuses,
     "HEX-файл с фьюзами, битами защиты или сигнатурой: строка %1.\nВозьмите HEX-файл без них (avr-objcopy -R .fuse "
     "-R .lock -R .signature).",
     "The HEX file holds fuse, lock or signature data: line %1.\nUse the HEX file without them (avr-objcopy -R .fuse "
     "-R .lock -R .signature)."},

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
    {TextId::kTwinCannotHold, "Плата не ответила на %1 бод, а «%2» (%3 бод) этот файл не вместит.",
     "The board did not answer at %1 baud, and \"%2\" (%3 baud) cannot hold this file."},
    {TextId::kTwinOnlyUnanswered, "Файл велик для «%1», поэтому пробовал только %2 бод («%3»): плата не ответила.",
     "The file is too large for \"%1\", so only %2 baud (\"%3\") was tried: the board did not answer."},
    {TextId::kMissingPort, "Порт %1 не найден: подключите плату или выберите её порт.",
     "Port %1 not found: connect the board or choose its port."},
    {TextId::kStalled,
     "Плата перестала отвечать во время записи: проверьте кабель; если у платы нет автосброса, нажмите на ней "
     "reset; прошейте снова.",
     "The board stopped answering during the write: check the cable; if the board has no auto-reset, press its "
     "reset button; flash again."},
    {TextId::kAvrdudeVersion, ", версия %1", ", version %1"},
    {TextId::kOlderBuildWritten, "Предыдущая сборка записана в плату.", "The previous build was written to the board."},
    {TextId::kOlderBuildNotWritten, "Предыдущая сборка в плату не записана.",
     "The previous build was not written to the board."},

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
    {TextId::kPathNotHandedOver,
     "Tamrik Uploader уже запущен из этой папки, но не принял файл:\n%1\nУкажите файл в его окне.",
     "Tamrik Uploader already runs from this folder, but did not take the file:\n%1\nName the file in its window."},
}};

namespace {
// Each row stands at its name's place (so a name without its row cannot build).
constexpr bool TextTableInOrder() {
  for (std::size_t i = 0; i < kTextTable.size(); ++i)
    if (static_cast<std::size_t>(kTextTable[i].id) != i) return false;
  return true;
}
}  // namespace
static_assert(TextTableInOrder(), "kTextTable: one row per TextId, in TextId's order");

std::string_view Texts::operator[](TextId id) const {
  const TextRow& row = kTextTable[static_cast<std::size_t>(id)];
  return language_ == Language::kEnglish ? row.en : row.ru;
}

std::string Texts::Format(TextId id, std::initializer_list<std::string_view> values) const {
  const std::string_view text = (*this)[id];
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : values.size();
    if (text[i] == '%' && n < values.size()) {
      out += values.begin()[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<Language> LanguageNamed(std::string_view value) {
  value = TrimBlanks(value);
  if (value.size() != 2) return std::nullopt;
  const std::string_view folded[] = {"ru", "en"};
  for (std::size_t i = 0; i < 2; ++i)
    if (FoldAscii(value[0]) == folded[i][0] && FoldAscii(value[1]) == folded[i][1])
      return i == 0 ? Language::kRussian : Language::kEnglish;
  return std::nullopt;
}

Language ChooseLanguage(std::string_view key_value, unsigned display_language_id) {
  constexpr unsigned kRussianPrimary = 0x19;  // LANG_RUSSIAN
  if (const std::optional<Language> named = LanguageNamed(key_value)) return *named;
  return (display_language_id & 0x3FF) == kRussianPrimary ? Language::kRussian : Language::kEnglish;
}

}  // namespace tamrik
