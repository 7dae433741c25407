#include "flash/failure_advice.h"

#include "core/ascii.h"

namespace tamrik {

std::optional<TextId> AdviceFor(std::string_view reason) {
  for (const FailureAdvice& row : kFailureAdvice) {
    for (std::string_view word : row.words) {
      if (!word.empty() && ContainsFolded(reason, word)) return row.advice;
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
