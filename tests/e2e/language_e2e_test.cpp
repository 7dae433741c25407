// The tool's language: the settings file's Language key when it names one, else the display
// language. CTest runs these under a Russian display language and, once more, under an
// English one (tests/support/display_language); the tool inherits the test's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/tool_process.h"

namespace tamrik::testing {
namespace {

// What the user reads in each language, written out here (not taken from the program).
struct Expected {
  const char* no_changes;
  const char* port_label;
  const char* board_label;
  const char* not_hex;     // the failure status for a file that is no Intel HEX
  const char* port_busy;   // its head for avrdude's "can't open device"
  const char* whole_output;
};
const Expected kRussian{
    "Нет изменений.",
    "порт Arduino",
    "тип Arduino",
    "Ошибка прошивки! HEX-файл не Intel HEX: строка 1.\nУкажите HEX-файл, который собрал компилятор.",
    "Ошибка прошивки! Порт не открылся: подключите плату, выберите её порт и закройте программу, которая его заняла.",
    "Весь вывод avrdude: правый щелчок по картинке.",
};
const Expected kEnglish{
    "No changes.",
    "Port",
    "Board",
    "Flashing failed! The file is not in Intel HEX format: line 1.\nSelect the HEX file the compiler produced.",
    "Flashing failed! The port could not be opened: connect the board, select its port, and close any other program "
    "that is using the port.",
    "To see the full avrdude output, right-click the picture.",
};

constexpr char kAvrdudeLine[] = "avrdude: ser_open(): can't open device \"\\\\.\\COM3\": x";

bool DisplayIsRussian() { return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN; }

TEST(Language, TheKeyChoosesTheLanguageElseTheDisplayLanguageDoes) {
  if (const char* display = std::getenv("TAMRIK_EXPECT_DISPLAY")) {
    ASSERT_EQ(DisplayIsRussian(), std::string(display) == "ru") << "the display language this run was started with";
  }
  const Expected& display = DisplayIsRussian() ? kRussian : kEnglish;
  const struct {
    const wchar_t* key;  // null: no Language key
    const Expected& expected;
  } cases[] = {
      {nullptr, display},
      {L"en", kEnglish},
      {L"ru", kRussian},
      {L"RU", kRussian},
      {L"de", display},  // an unknown value is read as no key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key == nullptr ? std::string("no key") : Narrow(c.key));
    ToolFolder folder;
    if (c.key != nullptr) folder.Write(L"Init", L"Language", c.key);
    folder.Write(L"Init", L"HEX", folder.path() + L"\\fw.hex");
    WriteFileBytes(folder.path() + L"\\fw.hex", "this is no HEX file\r\n");
    folder.AddAvrdude("err avrdude: ser_open(): can't open device \"\\\\\\\\.\\\\COM3\": x\\r\\n\nexit 1\n");
    ToolProcess tool(folder, L"");
    const HWND main = tool.WaitForWindow(kMainClass);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Narrow(StatusTextOf(main)), c.expected.no_changes);
    EXPECT_EQ(Narrow(TextOf(ControlOf(main, ControlId::PortLabel))), c.expected.port_label);
    EXPECT_EQ(Narrow(TextOf(ControlOf(main, ControlId::BoardLabel))), c.expected.board_label);

    // The HEX check's reason.
    ClickStatus(main);
    EXPECT_TRUE(WaitUntil([&] { return Narrow(StatusTextOf(main)) == c.expected.not_hex; }))
        << Narrow(StatusTextOf(main));
    EXPECT_TRUE(folder.AvrdudeStarts().empty());

    // A failed run: the advice in the language, avrdude's line as avrdude wrote it.
    WriteFileBytes(folder.path() + L"\\fw.hex", ":0400000001020304F2\r\n:00000001FF\r\n");
    ClickStatus(main);
    const std::string failed =
        std::string(c.expected.port_busy) + "\n" + kAvrdudeLine + "\n" + c.expected.whole_output;
    EXPECT_TRUE(WaitUntil([&] { return Narrow(StatusTextOf(main)) == failed; })) << Narrow(StatusTextOf(main));
  }
}

}  // namespace
}  // namespace tamrik::testing
