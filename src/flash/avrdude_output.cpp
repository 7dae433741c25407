#include "flash/avrdude_output.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/ascii.h"

namespace tamrik {
namespace {

constexpr std::string_view kWritingHeader = "Writing |";
constexpr std::string_view kReadingHeader = "Reading |";
constexpr int kPercentPerHash = 2;

// Words by which avrdude's messages state a failure, in the versions seen in use
// ("ser_open() error: cannot open port", "stk500_recv(): programmer is not responding",
// "can't open input file", "verification error, first mismatch").
constexpr std::array<std::string_view, 11> kErrorWords = {
    "error", "can't", "cannot", "failed", "not responding", "not in sync", "invalid", "out of range", "mismatch",
    "no such", "unable"};

// Lines avrdude writes only once the programmer has answered: the part's and the programmer's
// details (with -v), the device's readiness and signature.
constexpr std::array<std::string_view, 4> kAnsweredWords = {"AVR Part", "Programmer Type", "initialized",
                                                            "device signature"};
constexpr std::array<std::string_view, 2> kNoAnswerWords = {"not responding", "not in sync"};

bool HoldsAny(std::string_view line, std::span<const std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [line](std::string_view w) { return ContainsFolded(line, w); });
}

}  // namespace

bool IsErrorLine(std::string_view line) {
  line = TrimBlanks(line);
  // avrdude's messages begin with its name ("avrdude: ...", "avrdude ser_open() error: ...")
  // or, in later versions, with the kind of message; indented lines are details of a table.
  const bool message = ContainsFolded(line.substr(0, 7), "avrdude") || ContainsFolded(line.substr(0, 5), "error");
  if (!message || ContainsFolded(line, " warning:")) return false;  // "stk500_getsync() warning: attempt 1 of 10"
  return std::any_of(kErrorWords.begin(), kErrorWords.end(),
                     [line](std::string_view w) { return ContainsFolded(line, w); });
}

bool IsSignatureError(std::string_view line) {
  return ContainsFolded(line, "invalid device signature") || ContainsFolded(line, "signature mismatch");
}

void AvrdudeOutputReader::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n' || c == '\r') {
      EndLine();
    } else {
      OnLineByte(c);
    }
  }
}

void AvrdudeOutputReader::OnLineByte(char c) {
  if (line_.size() < kMaxLineBytes) line_.push_back(c);
  if (bar_ == Bar::kNone && line_.size() == kWritingHeader.size()) {
    if (line_ == kWritingHeader) {
      bar_ = Bar::kWriting;
      wrote_ = true;
    } else if (line_ == kReadingHeader) {
      bar_ = Bar::kReading;
    }
    if (bar_ != Bar::kNone) {
      hashes_ = 0;
      const FlashPhase phase = bar_ == Bar::kWriting ? FlashPhase::kWriting
                               : wrote_              ? FlashPhase::kVerifying
                                                     : FlashPhase::kNone;
      progress_ = {phase, 0};
    }
    return;
  }
  if (bar_ != Bar::kNone && c == '#') {
    ++hashes_;
    if (progress_.phase != FlashPhase::kNone) progress_.percent = std::min(100, hashes_ * kPercentPerHash);
  }
}

void AvrdudeOutputReader::EndLine() {
  if (bar_ != Bar::kNone || HoldsAny(line_, kAnsweredWords)) answered_ = true;
  if (contact_ == Contact::kWaiting) {
    if (bar_ != Bar::kNone || HoldsAny(line_, kAnsweredWords)) {
      contact_ = Contact::kAnswered;
    } else if (HoldsAny(line_, kNoAnswerWords)) {
      contact_ = Contact::kUnanswered;
    } else if (IsErrorLine(line_)) {
      contact_ = Contact::kFailed;
    }
  }
  if (bar_ == Bar::kNone && reason_.empty() && IsErrorLine(line_)) {
    if (!IsSignatureError(line_)) {
      reason_ = std::string(TrimBlanks(line_));
    } else if (signature_reason_.empty()) {
      signature_reason_ = std::string(TrimBlanks(line_));
    }
  }
  line_.clear();
  bar_ = Bar::kNone;
  hashes_ = 0;
}

std::string AvrdudeOutputReader::reason() const {
  if (!reason_.empty()) return reason_;
  // A last line that has not ended yet still counts.
  if (bar_ == Bar::kNone && IsErrorLine(line_) && !IsSignatureError(line_)) return std::string(TrimBlanks(line_));
  return signature_reason_;
}

}  // namespace tamrik
