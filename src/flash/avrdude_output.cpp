#include "flash/avrdude_output.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "core/ascii.h"

namespace tamrik {
namespace {

constexpr std::string_view kWritingHeader = "Writing |";
constexpr std::string_view kReadingHeader = "Reading |";
constexpr int kPercentPerHash = 2;

// Words by which 6.3's unmarked messages state a failure ("ser_open(): can't open device",
// "stk500_recv(): programmer is not responding", "programmer is out of sync", "can't open input
// file", "don't know how to deal with rectype", "verification error, first mismatch").
constexpr std::array<std::string_view, 14> kErrorWords = {
    "error",        "can't",   "cannot",   "failed",      "not responding", "not in sync", "out of sync",
    "invalid",      "out of range", "mismatch", "no such", "unable",         "don't know",  "do not know"};

// Lines avrdude writes only once the programmer has answered: the part's and the programmer's
// details (with -v), the device's readiness and signature.
constexpr std::array<std::string_view, 4> kAnsweredWords = {"AVR Part", "Programmer Type", "initialized",
                                                            "device signature"};
constexpr std::array<std::string_view, 2> kNoAnswerWords = {"not responding", "not in sync"};
constexpr std::array<std::string_view, 4> kConfigWords = {"multi-memory address space", "unknown token",
                                                          "configuration file", "config file"};

bool HoldsAny(std::string_view line, std::span<const std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [line](std::string_view w) { return ContainsFolded(line, w); });
}

bool StartsFolded(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && ContainsFolded(text.substr(0, word.size()), word);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// A word that names a file or a folder: it holds a separator ("fw\\x.hex", "builds/x.hex"), or a
// dot between a word and letters ("failed.hex"), as a relative name given to avrdude does.
bool NamesAFile(std::string_view word) {
  if (word.find_first_of("\\/") != std::string_view::npos) return true;
  for (std::size_t i = 1; i + 1 < word.size(); ++i)
    if (word[i] == '.' && IsWordChar(word[i - 1]) && IsLetter(word[i + 1])) return true;
  return false;
}

}  // namespace

std::string ReasonWords(std::string_view line) {
  std::string out(line);
  char quote = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      out[i] = ' ';
    } else if (c == '"' || c == '\'') {
      // An apostrophe after a word ("can't", "AVR8EA32's data") opens nothing.
      if (c == '\'' && i > 0 && IsWordChar(out[i - 1])) continue;
      quote = c;
    } else if (c == '\\' && out.compare(i, 4, "\\\\.\\") == 0) {
      // A device ("\\.\COM3") is one word: avrdude's own words may follow it.
      for (; i < out.size() && !IsBlank(out[i]); ++i) out[i] = ' ';
      --i;
    } else if ((IsLetter(c) && i + 2 < out.size() && out[i + 1] == ':' && (out[i + 2] == '\\' || out[i + 2] == '/') &&
                (i == 0 || !IsLetter(out[i - 1]))) ||
               (c == '\\' && i + 1 < out.size() && out[i + 1] == '\\')) {
      // A full path may hold blanks: it runs through the word of its last separator ("file
      // C:\fw\failed builds\x.hex is not readable").
      const std::size_t last = out.find_last_of("\\/");
      const std::size_t end = std::min(out.find_first_of(" \t", last), out.size());
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end), ' ');
      i = end;
    }
  }
  // What is left of relative names, word by word.
  for (std::size_t i = 0; i < out.size();) {
    if (IsBlank(out[i])) {
      ++i;
      continue;
    }
    const std::size_t end = std::min(out.find_first_of(" \t", i), out.size());
    if (NamesAFile(std::string_view(out).substr(i, end - i)))
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    i = end;
  }
  return out;
}

namespace {

// The kind of a message, by the mark each version puts before it.
enum class Kind { kOther, kError, kWarning, kUnmarked };

// After "avrdude" (7.x): an optional "<function>() ", an optional "OS ", then "error:" or
// "warning:".
Kind KindAfterName(std::string_view rest) {
  if (rest.empty() || rest.front() != ' ') return Kind::kOther;
  rest.remove_prefix(1);
  if (const std::size_t call = rest.find("() "); call != std::string_view::npos && call < rest.find(' '))
    rest.remove_prefix(call + 3);
  if (rest.starts_with("OS ")) rest.remove_prefix(3);
  if (rest.starts_with("error:")) return Kind::kError;
  if (rest.starts_with("warning:")) return Kind::kWarning;
  return Kind::kOther;
}

Kind KindOf(std::string_view line) {
  if (line.empty() || IsBlank(line.front())) return Kind::kOther;  // a detail of the line before
  if (line.starts_with("avrdude")) {
    std::string_view rest = line.substr(7);
    if (rest.starts_with(".exe")) rest.remove_prefix(4);
    if (rest.starts_with(":")) return Kind::kUnmarked;  // 6.3, or 7.x's information
    return KindAfterName(rest);
  }
  // 8.x: "Error: ", "OS error: ", with -vv "Error <function>() <file> <line>: "; "Warning: ".
  std::string_view rest = line;
  if (rest.starts_with("OS ")) rest.remove_prefix(3);
  if (StartsFolded(rest, "error:")) return Kind::kError;
  if (rest.starts_with("Error ") && rest.substr(0, rest.find(':')).find("() ") != std::string_view::npos)
    return Kind::kError;
  if (StartsFolded(rest, "warning:")) return Kind::kWarning;
  return Kind::kOther;
}

// The version a banner line names: "avrdude.exe: Version 6.3, compiled on ...", "avrdude:
// Version 7.1", "Avrdude version 8.1"; empty for any other line.
std::string_view VersionIn(std::string_view line) {
  std::string_view rest = line;
  if (rest.starts_with("avrdude")) {
    rest.remove_prefix(7);
    if (rest.starts_with(".exe")) rest.remove_prefix(4);
    if (!rest.starts_with(": ")) return {};
    rest.remove_prefix(2);
  } else if (rest.starts_with("Avrdude ")) {
    rest.remove_prefix(8);
  } else {
    return {};
  }
  if (!StartsFolded(rest, "version ")) return {};
  rest.remove_prefix(8);
  rest = rest.substr(0, std::min(rest.find(' '), rest.find(',')));
  if (rest.empty() || rest.front() < '0' || rest.front() > '9') return {};
  return rest;
}

// IsErrorLine with the line's own words already cut out (ReasonWords).
bool IsErrorLine(std::string_view line, std::string_view words) {
  const Kind kind = KindOf(line);
  if (kind != Kind::kUnmarked) return kind == Kind::kError;
  return HoldsAny(words, kErrorWords);
}

}  // namespace

bool IsErrorLine(std::string_view line) { return IsErrorLine(line, ReasonWords(line)); }

std::string_view AvrdudeVersion(std::string_view output) {
  while (!output.empty()) {
    const std::size_t end = std::min(output.find_first_of("\r\n"), output.size());
    if (const std::string_view version = VersionIn(output.substr(0, end)); !version.empty()) return version;
    output.remove_prefix(std::min(end + 1, output.size()));
  }
  return {};
}

bool IsSignatureError(std::string_view line) {
  return ContainsFolded(line, "invalid device signature") || ContainsFolded(line, "signature mismatch");
}

bool IsConfigError(std::string_view line) {
  const std::string words = ReasonWords(line);
  return IsErrorLine(line, words) && HoldsAny(words, kConfigWords);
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
  if (bar_ != Bar::kNone) {
    if (bar_part_ == BarPart::kHeader && c == ' ') {
      bar_part_ = BarPart::kFill;
    } else if (bar_part_ == BarPart::kFill && (c == '#' || c == '-')) {
      if (c == '#') ++hashes_;
      if (progress_.phase != FlashPhase::kNone) progress_.percent = std::min(100, hashes_ * kPercentPerHash);
    } else if (bar_part_ == BarPart::kFill && c == ' ') {
      bar_part_ = BarPart::kEnd;
    } else if (bar_part_ != BarPart::kEnd) {
      // A message glued to the bar (6.3): the bar's line ends here, the message's begins.
      EndLine();
      return OnLineByte(c);
    }
    if (line_.size() < kMaxLineBytes) line_.push_back(c);
    return;
  }
  if (line_.size() < kMaxLineBytes) line_.push_back(c);
  if (line_.size() == kWritingHeader.size()) {
    if (line_ == kWritingHeader) {
      bar_ = Bar::kWriting;
      wrote_ = true;
    } else if (line_ == kReadingHeader) {
      bar_ = Bar::kReading;
    }
    if (bar_ != Bar::kNone) {
      hashes_ = 0;
      bar_part_ = BarPart::kHeader;
      const FlashPhase phase = bar_ == Bar::kWriting ? FlashPhase::kWriting
                               : wrote_              ? FlashPhase::kVerifying
                                                     : FlashPhase::kNone;
      progress_ = {phase, 0};
    }
  }
}

void AvrdudeOutputReader::EndLine() {
  const std::string words = ReasonWords(line_);
  const bool error = bar_ == Bar::kNone && IsErrorLine(line_, words);
  const bool answering = bar_ != Bar::kNone || HoldsAny(words, kAnsweredWords);
  if (answering) {
    answered_ = true;
    // avrdude tried again and the board answered: what failed later is the reason.
    if (std::exchange(reason_unanswered_, false)) reason_.clear();
  }
  if (contact_ == Contact::kWaiting) {
    if (answering) {
      contact_ = Contact::kAnswered;
    } else if (HoldsAny(words, kNoAnswerWords)) {
      contact_ = Contact::kUnanswered;
    } else if (error && !IsConfigError(line_)) {
      contact_ = Contact::kFailed;
    }
  }
  if (reason_.empty() && bar_ == Bar::kNone && KindOf(line_) == Kind::kWarning &&
      ContainsFolded(line_, "configuration file version")) {
    // An avrdude.conf of another version (7.x, 8.x warn and go on): whatever fails after it
    // most likely fails for it (7.3 with 7.1's file loses step with the board).
    reason_ = std::string(TrimBlanks(line_));
  } else if (error && reason_.empty()) {
    if (!IsSignatureError(line_)) {
      reason_ = std::string(TrimBlanks(line_));
      reason_unanswered_ = !answered_ && HoldsAny(words, kNoAnswerWords);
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
