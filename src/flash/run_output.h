// The whole output of a hidden run, kept for the user to read when the status line is not
// enough: bounded, so a flood of output (a board gone in the middle of a write repeats its
// error for minutes) keeps its beginning, where avrdude says what it does, and its end, where
// it says how it ended.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrik {

class RunOutput {
 public:
  static constexpr std::size_t kHeadBytes = 32 * 1024;
  static constexpr std::size_t kTailBytes = 32 * 1024;
  static constexpr std::string_view kCutMark = "\r\n[...]\r\n";

  void Append(std::string_view bytes);
  // The head, and when more came than both parts hold, the mark and the latest bytes.
  std::string Text() const;

 private:
  std::string head_;
  std::string tail_;  // a ring of the latest bytes once the head is full
  std::size_t tail_start_ = 0;
  bool cut_ = false;  // bytes between the head and the tail were dropped
};

}  // namespace tamrik
