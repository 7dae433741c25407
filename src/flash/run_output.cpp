/*
 * Keeps the first 32 KiB of output and, in a ring, the latest 32 KiB, and joins them in order on
 * request.
 */
#include "flash/run_output.h"

#include <algorithm>

namespace tamrik {

void RunOutput::Append(std::string_view bytes) {
  const std::size_t to_head = std::min(bytes.size(), kHeadBytes - head_.size());
  head_.append(bytes.substr(0, to_head));
  bytes.remove_prefix(to_head);
  for (char c : bytes) {
    if (tail_.size() < kTailBytes) {
      tail_.push_back(c);
      continue;
    }
    tail_[tail_start_] = c;
    tail_start_ = (tail_start_ + 1) % kTailBytes;
    cut_ = true;
  }
}

std::string RunOutput::Text() const {
  std::string text = head_;
  if (cut_) text += kCutMark;
  // The oldest tail byte is at tail_start_; until the ring wraps that is 0, and the second append
  // adds nothing.
  text.append(tail_, tail_start_, std::string::npos);
  text.append(tail_, 0, tail_start_);
  return text;
}

}  // namespace tamrik
