#include "flash/failure_advice.h"

#include "core/ascii.h"

namespace tamrik {

std::string_view AdviceFor(std::string_view reason) {
  for (const FailureAdvice& row : kFailureAdvice) {
    for (std::string_view word : row.words) {
      if (!word.empty() && ContainsFolded(reason, word)) return row.advice;
    }
  }
  return {};
}

std::string ExplainReason(std::string_view reason) {
  const std::string_view advice = AdviceFor(reason);
  if (advice.empty()) return std::string(reason);
  return std::string(advice) + "\n" + std::string(reason);
}

}  // namespace tamrik
