#include "flash/board_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "doubles/fake_drop_down_list.h"
#include "doubles/fake_settings_store.h"
#include "doubles/print_data.h"
#include "settings/settings.h"

namespace tamrik {
namespace {

using testing::FakeDropDownList;
using testing::FakeSettingsStore;

struct CompositionCase {
  const char* line_template;
  const char* port;
  const char* baud;
  const char* hex_path;
  const char* line;
};

TEST(ComposeLine, FollowsThePlaceholderRules) {
  const CompositionCase cases[] = {
      // The built-in template takes exactly three changes; the quotes around %3 stay.
      {R"(-F -v -pm328p -cstk500v1 -P\\.\%1 -b%2 -D -Uflash:w:"%3":i)", "COM3", "57600", R"(C:\fw\blink.hex)",
       R"(-F -v -pm328p -cstk500v1 -P\\.\COM3 -b57600 -D -Uflash:w:"C:\fw\blink.hex":i)"},
      {R"(-P\\.\%1 -b%2 -Uflash:w:"%3":i)", "", "", "", R"(-P\\.\ -b -Uflash:w:"":i)"},
      // "%%" gives one "%" and never starts a placeholder.
      {"%%1 %1", "COM3", "115200", "", "%1 COM3"},
      {"%%%1", "COM3", "", "", "%COM3"},
      {"%1%%", "COM3", "", "", "COM3%"},
      {"%%%", "", "", "", "%%"},
      {"%%%%", "", "", "", "%%"},
      {"abc%%def", "", "", "", "abc%def"},
      // A placeholder directly before an inserted value starting with a digit is still one.
      {"%2%1", "COM3", "115200", "", "115200COM3"},
      {"%1%2", "COM3", "115200", "", "COM3115200"},
      {"%3%2", "", "115200", "a.hex", "a.hex115200"},
      {"%3%2%1", "7", "8", "9", "987"},
      // Followed by a digit: not a placeholder. The end of the text is not a digit.
      {"-P%10", "COM3", "", "", "-P%10"},
      {"%12 %1", "COM3", "", "", "%12 COM3"},
      {"%1", "COM3", "", "", "COM3"},
      {"%0 %4 %", "COM3", "1", "2", "%0 %4 %"},
      {"%1%1", "COM3", "", "", "COM3COM3"},
      {"", "COM3", "115200", "a.hex", ""},
      // Values are scanned for the later placeholders only, and never for "%%".
      {"%1", "x%3y", "", "a.hex", "xa.hexy"},
      {"%1", "x%2y", "57600", "", "x57600y"},
      {"%1", "x%1y", "", "", "x%1y"},
      {"%2", "", "b%3", "h", "bh"},
      {"%3", "", "", R"(C:\100%1\%2%%.hex)", R"(C:\100%1\%2%%.hex)"},
      {"%1%2", "%", "115200", "", "%115200"},
  };
  for (const CompositionCase& c : cases) {
    EXPECT_EQ(ComposeLine(c.line_template, {c.port, c.baud, c.hex_path}), c.line)
        << "template " << c.line_template << ", port " << c.port;
  }
}

struct NameCase {
  std::vector<std::string> items;
  const char* name;
  std::optional<int> index;
};

TEST(MatchByName, SelectsByNameWithoutRegardToCaseAndByHeadBeforeStar) {
  const std::vector<std::string> boards{"Uno", "Nano", "Pro Mini", "Duemilanove"};
  const std::vector<std::string> ports{"COM3", "COM10"};
  const NameCase cases[] = {
      {boards, "", std::nullopt},
      {boards, "Nano", 1},
      {boards, "nano", 1},
      {boards, "DUEMILANOVE", 3},
      {boards, "Pro Mini", 2},
      {boards, "Pro*", 2},
      {boards, "pro*", 2},
      {boards, "Pro*Mini", 2},
      {boards, "N*a*", 1},
      {boards, "*x", 0},           // an empty head begins every item
      {boards, "Uno*Uno", 0},      // rest equal to head: the item equal to head
      {boards, "Pro*Pro", -1},     // ... and none is equal to "Pro"
      {boards, "pro*PRO", 2},      // head and rest differ byte for byte: begins with head
      {boards, "*", -1},           // empty head and rest: an item equal to the empty text
      {boards, "Pro", -1},
      {boards, "Uno ", -1},
      {boards, "Mega", -1},
      {ports, "com3", 0},
      {ports, "COM*", 0},
      {ports, "COM1", -1},
      {ports, "COM1*", 1},
      {ports, "COM7", -1},
      {{}, "Uno", -1},
      {{}, "*x", -1},
      {{"Uno", "uno"}, "UNO", 0},  // the first match wins
  };
  for (const NameCase& c : cases) EXPECT_EQ(MatchByName(c.items, c.name), c.index) << c.name;
}

TEST(SelectByName, EmptyNameKeepsTheSelectionAndNoMatchLeavesNone) {
  FakeDropDownList list{"Uno", "Nano"};
  list.Select(1);
  SelectByName(list, "");
  EXPECT_EQ(list.Selected(), 1);
  SelectByName(list, "uno");
  EXPECT_EQ(list.Selected(), 0);
  SelectByName(list, "Mega");
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(list.SelectedText(), "");
}

TEST(Boards, TheFourOfOldStayAsTheyWereAndTheNewerNanoFollows) {
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Uno", "115200"}, {"Nano", "57600"}, {"Pro Mini", "57600"}, {"Duemilanove", "57600"}, {"Nano 115200", "115200"}};
  std::vector<std::pair<std::string, std::string>> table;
  for (const Board& b : kBoards) table.emplace_back(b.name, b.baud);
  EXPECT_EQ(table, expected);
  FakeDropDownList list;
  AddBoards(list);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Item(4), "Nano 115200");
  EXPECT_EQ(list.Selected(), 0);
}

TEST(BaudTable, LooksUpByIndexAndForgetsOutsideTheTable) {
  BaudTable table;
  EXPECT_EQ(table.found(), "");
  EXPECT_EQ(table.index(), -1);
  const struct {
    int index;
    const char* found;
    int kept;
  } cases[] = {{0, "115200", 0}, {1, "57600", 1}, {2, "57600", 2}, {3, "57600", 3}, {4, "115200", 4},
               {5, "", -1},      {0, "115200", 0}, {-1, "", -1}, {-2, "", -1}};
  for (const auto& c : cases) {
    table.Lookup(c.index);
    EXPECT_EQ(table.found(), c.found) << c.index;
    EXPECT_EQ(table.index(), c.kept) << c.index;
  }
}

class BoardFixture : public ::testing::Test {
 protected:
  BoardFixture() { AddBoards(boards); }

  FakeDropDownList boards;
  FakeDropDownList ports{"COM3", "COM10"};
  std::string hex_path = R"(C:\fw\blink.hex)";
  BaudTable bauds;
  CommandFormatter formatter{{[this] { return ports.SelectedText(); }, [this] { return bauds.found(); },
                              [this] { return hex_path; }}};
  FakeSettingsStore store;
  BoardChoice choice{boards, bauds, formatter, store};
};

TEST_F(BoardFixture, TemplateIsBuiltInUntilANonEmptyOneIsSet) {
  EXPECT_EQ(formatter.line_template(), R"(-F -v -pm328p -cstk500v1 -P\\.\%1 -b%2 -D -Uflash:w:"%3":i)");
  EXPECT_EQ(formatter.line(), "");
  for (const TData& empty : {TData(""), TData()}) {
    formatter.SetTemplate(empty);
    EXPECT_EQ(formatter.line_template(), CommandFormatter::kBuiltInTemplate);
  }
  formatter.SetTemplate(TData(" -P%1 \"x\" "));  // used exactly as written
  EXPECT_EQ(formatter.line_template(), " -P%1 \"x\" ");
  formatter.SetTemplate(TData(5));
  EXPECT_EQ(formatter.line_template(), "5");
}

TEST_F(BoardFixture, ArgumentsAreReadAtEachCompositionAndReadingNeverComposes) {
  formatter.SetTemplate(TData("%1|%2|%3"));
  formatter.Compose();
  EXPECT_EQ(formatter.line(), R"(COM3||C:\fw\blink.hex)");
  ports.Select(1);
  hex_path = "b.hex";
  bauds.Lookup(0);
  EXPECT_EQ(formatter.line(), R"(COM3||C:\fw\blink.hex)");
  formatter.Compose();
  EXPECT_EQ(formatter.line(), "COM10|115200|b.hex");
}

// What a run checks before avrdude starts (the port present, the room at the baud rate, the
// file's bytes) depends on which placeholders the template takes.
TEST_F(BoardFixture, UsesTellsWhichPlaceholdersTheTemplateTakes) {
  const struct {
    std::string_view line_template;
    bool port, baud, hex;
  } cases[] = {
      {CommandFormatter::kBuiltInTemplate, true, true, true},
      {R"(-P\\.\%1 -Uflash:w:"%3":i)", true, false, true},
      {"-b%2", false, true, false},
      {"%%1 %%2 %3", false, false, true},  // "%%" is a percent sign, not a placeholder
      {"-P%10 -b%2", false, true, false},  // followed by a digit: not a placeholder
      {"-pm328p", false, false, false},
  };
  for (const auto& c : cases) {
    formatter.SetTemplate(TData(std::string(c.line_template)));
    EXPECT_EQ(formatter.Uses(Placeholder::kPort), c.port) << c.line_template;
    EXPECT_EQ(formatter.Uses(Placeholder::kBaud), c.baud) << c.line_template;
    EXPECT_EQ(formatter.Uses(Placeholder::kHex), c.hex) << c.line_template;
  }
}

TEST_F(BoardFixture, PickComposesBeforeWritingTheBoardName) {
  choice.Restore(TData(""));
  EXPECT_EQ(formatter.line(), R"(-F -v -pm328p -cstk500v1 -P\\.\COM3 -b115200 -D -Uflash:w:"C:\fw\blink.hex":i)");
  std::string line_at_write;
  store.on_write = [&] { line_at_write = formatter.line(); };
  for (int i : {1, 2, 3, 4, 0}) {
    boards.Select(i);  // the control has taken the user's pick before it reports it
    choice.OnPicked(i);
    const std::string baud(kBoards[static_cast<std::size_t>(i)].baud);
    EXPECT_NE(line_at_write.find(" -b" + baud + " "), std::string::npos) << i;
    ASSERT_FALSE(store.writes().empty());
    EXPECT_EQ(store.writes().back(), (FakeSettingsStore::Write{"Init", "Arduino", boards.Item(i)}));
  }
  EXPECT_EQ(store.writes().size(), 5u);
}

TEST_F(BoardFixture, RestoreSelectsByNameComposesAndWritesNothing) {
  const struct {
    TData stored;
    int selected;
    const char* baud_piece;
  } cases[] = {
      {TData(""), 0, " -b115200 "},  {TData(), 0, " -b115200 "},      {TData("Nano"), 1, " -b57600 "},
      {TData("nano"), 1, " -b57600 "}, {TData("Pro*"), 2, " -b57600 "}, {TData("DUEMILANOVE"), 3, " -b57600 "},
      {TData("Uno"), 0, " -b115200 "}, {TData("Mega"), -1, " -b "},     {TData("Pro"), -1, " -b "},
      {TData(1), -1, " -b "},
      // The Nano with the newer bootloader, listed after the four; "Nano" and "Nano*" still
      // name the first Nano, as stored by earlier versions.
      {TData("Nano 115200"), 4, " -b115200 "}, {TData("nano 115200"), 4, " -b115200 "}, {TData("Nano*"), 1, " -b57600 "},
  };
  for (const auto& c : cases) {
    boards.Select(0);
    choice.Restore(c.stored);
    EXPECT_EQ(boards.Selected(), c.selected) << ToText(c.stored);
    EXPECT_NE(formatter.line().find(c.baud_piece), std::string::npos) << formatter.line();
  }
  EXPECT_TRUE(store.writes().empty());
}

TEST_F(BoardFixture, UnknownStoredBoardStaysBlankUntilTheUserPicks) {
  store.Put("init", "ARDUINO", "Leonardo");
  choice.Restore(ReadSetting(store, kBoardSetting));
  EXPECT_EQ(boards.SelectedText(), "");
  EXPECT_EQ(bauds.index(), -1);
  EXPECT_TRUE(store.writes().empty());
  boards.Select(1);
  choice.OnPicked(1);
  EXPECT_EQ(store.ReadText("Init", "Arduino"), "Nano");
}

}  // namespace
}  // namespace tamrik
