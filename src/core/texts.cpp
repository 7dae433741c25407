#include "core/texts.h"

#include "core/ascii.h"

namespace tamrik {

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
