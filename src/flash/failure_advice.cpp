#include "flash/failure_advice.h"

#include "core/ascii.h"
#include "flash/avrdude_output.h"

namespace tamrik {

std::optional<TextId> AdviceFor(std::string_view reason) {
  // Words inside a path or a quoted name ("C:\\Arduino for programmers\\") say nothing.
  const std::string words = ReasonWords(reason);
  for (const FailureAdvice& row : kFailureAdvice) {
    for (std::string_view word : row.words) {
      if (!word.empty() && ContainsFolded(words, word)) return row.advice;
    }
  }
  return std::nullopt;
}

std::string ExplainReason(std::string_view reason, const Texts& texts) {
  const std::optional<TextId> advice = AdviceFor(reason);
  if (!advice) return std::string(reason);
  return std::string(texts[*advice]) + "\n" + std::string(reason);
}

}  // namespace tamrik
