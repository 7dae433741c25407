#include "core/texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/settings.h"
#include "doubles/fake_settings_store.h"

namespace tamrik {
namespace {

// The %n a text takes.
std::set<char> Placeholders(std::string_view text) {
  std::set<char> found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
  return found;
}

bool HasCyrillic(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0xD0 || lead == 0xD1) return true;  // U+0400..U+047F in UTF-8
  }
  return false;
}

// Every text has both languages, takes the same values in each, and the English one reads
// without a Cyrillic letter (a Russian text copied into the English column).
TEST(Texts, EveryTextHasBothLanguages) {
  ASSERT_EQ(kTextTable.size(), static_cast<std::size_t>(TextId::kCount));
  for (std::size_t i = 0; i < kTextTable.size(); ++i) {
    const TextRow& row = kTextTable[i];
    SCOPED_TRACE(std::string(row.ru));
    EXPECT_EQ(static_cast<std::size_t>(row.id), i) << "the row stands at its name's place";
    EXPECT_FALSE(row.ru.empty());
    EXPECT_FALSE(row.en.empty());
    EXPECT_FALSE(HasCyrillic(row.en)) << row.en;
    EXPECT_EQ(Placeholders(row.ru), Placeholders(row.en)) << row.en;
  }
}

TEST(Texts, EachLanguageGivesItsOwnColumn) {
  EXPECT_EQ(Texts(Language::kRussian)[TextId::kStatusNoChanges], "Нет изменений.");
  EXPECT_EQ(Texts(Language::kEnglish)[TextId::kStatusNoChanges], "No changes.");
}

TEST(Texts, FormatPutsTheValuesInOnePass) {
  const Texts ru(Language::kRussian);
  EXPECT_EQ(ru.Format(TextId::kBothSpeeds, {"115200", "57600"}), "Плата не ответила ни на 115200, ни на 57600 бод.");
  // A value that holds a placeholder of its own (a folder named "%2") stays as it is.
  EXPECT_EQ(ru.Format(TextId::kWatchLost, {"C:\\%2\\"}), "Файл не отслеживается: C:\\%2\\");
  EXPECT_EQ(Texts(Language::kEnglish).Format(TextId::kHexSize, {"1,234", "32,256", "4"}), "1,234 bytes of 32,256 (4%)");
  // A value not given leaves its placeholder.
  EXPECT_EQ(ru.Format(TextId::kExitCode, {}), "avrdude завершился с кодом %1");
}

// Quantities as each language writes them: thousands apart by a blank in Russian, by a comma in
// English; the percent sign after a blank in Russian, right after the digits in English.
TEST(Texts, NumbersAreWrittenAsTheLanguageWritesThem) {
  const Texts ru(Language::kRussian), en(Language::kEnglish);
  const struct {
    std::uint64_t n;
    const char* russian;
    const char* english;
  } cases[] = {
      {0, "0", "0"},
      {7, "7", "7"},
      {999, "999", "999"},
      {1000, "1 000", "1,000"},
      {31008, "31 008", "31,008"},
      {100000, "100 000", "100,000"},
      {1234567, "1 234 567", "1,234,567"},
      {18446744073709551615u, "18 446 744 073 709 551 615", "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(ru.Number(c.n), c.russian);
    EXPECT_EQ(en.Number(c.n), c.english);
  }
  EXPECT_EQ(ru.Percent(96), "96 %");
  EXPECT_EQ(en.Percent(96), "96%");
  EXPECT_EQ(ru.Percent(0), "0 %");
  EXPECT_EQ(en.Percent(100), "100%");
}

constexpr unsigned kRussianDisplay = 0x0419, kEnglishDisplay = 0x0409, kGermanDisplay = 0x0407,
                   kUkrainianDisplay = 0x0422;

// The Language key decides when it names a language; otherwise the display language: Russian
// only for a Russian one.
TEST(Texts, TheKeyChoosesTheLanguageElseTheDisplayLanguage) {
  const struct {
    const char* key;
    unsigned display;
    Language expected;
  } cases[] = {
      {"", kRussianDisplay, Language::kRussian},
      {"", kEnglishDisplay, Language::kEnglish},
      {"", kGermanDisplay, Language::kEnglish},
      {"", kUkrainianDisplay, Language::kEnglish},
      {"", 0x0819, Language::kRussian},  // Russian (Moldova)
      {"en", kRussianDisplay, Language::kEnglish},
      {"ru", kEnglishDisplay, Language::kRussian},
      {"EN", kRussianDisplay, Language::kEnglish},
      {" ru ", kGermanDisplay, Language::kRussian},
      // An unknown value is read as no key.
      {"de", kRussianDisplay, Language::kRussian},
      {"english", kRussianDisplay, Language::kRussian},
      {"r", kEnglishDisplay, Language::kEnglish},
      {"1", kEnglishDisplay, Language::kEnglish},
      {"рус", kEnglishDisplay, Language::kEnglish},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.key + "' on " + std::to_string(c.display));
    EXPECT_EQ(ChooseLanguage(c.key, c.display), c.expected);
    testing::FakeSettingsStore store;
    if (*c.key != '\0') store.WriteText("Init", "Language", c.key);
    EXPECT_EQ(ReadLanguage(store, c.display), c.expected);
  }
}

}  // namespace
}  // namespace tamrik
