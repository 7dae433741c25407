// What the tool takes from avrdude's error stream while a hidden run goes on: how far the
// write and the verify have come, and the line that says why a failed run failed.
//
// avrdude writes its progress bar differently when the stream is a pipe: a header such as
// "Writing | ", then one "#" per 2 % as the work goes on, each on its own with no line end,
// then " | 100% 0.52s" and a line end. So the reader is fed bytes as they arrive, not lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrik {

enum class FlashPhase { kNone, kWriting, kVerifying };

struct FlashProgress {
  FlashPhase phase = FlashPhase::kNone;
  int percent = 0;  // 0..100
  bool operator==(const FlashProgress&) const = default;
};

class AvrdudeOutputReader {
 public:
  // A line longer than this keeps only its beginning: a flood of output must not make the
  // reader grow.
  static constexpr std::size_t kMaxLineBytes = 512;

  void Feed(std::string_view bytes);

  // The bar in progress, or the last one seen. A "Reading" bar before any "Writing" bar is
  // the signature read at the start and counts as no phase; after one, it is the verify.
  const FlashProgress& progress() const { return progress_; }
  // The first line that reads as an error, trimmed; empty when none has been seen. avrdude
  // states the cause first and follows it with consequences ("read from file failed",
  // "unable to open programmer") and its closing "done" line, so the first error line is the
  // one that tells the user why. A wrong device signature is passed over when another error
  // follows: with -F avrdude goes on past it, so it is not what ended the run.
  std::string reason() const;
  // True once avrdude said that nothing answered its first attempt to reach the programmer
  // ("programmer is not responding", "not in sync") before the programmer answered and before
  // any other error: the board's bootloader may listen at another speed. A port that does not
  // open or a file that cannot be read fails first with its own line, so it never counts.
  bool unanswered() const { return contact_ == Contact::kUnanswered; }
  // True once the programmer has answered, at any attempt: also after a first attempt that
  // went unanswered (avrdude tries again, and the board may answer then).
  bool answered() const { return answered_; }

 private:
  void EndLine();
  void OnLineByte(char c);

  std::string line_;
  enum class Bar { kNone, kReading, kWriting } bar_ = Bar::kNone;
  bool wrote_ = false;
  int hashes_ = 0;
  FlashProgress progress_;
  std::string reason_;
  std::string signature_reason_;
  enum class Contact { kWaiting, kAnswered, kUnanswered, kFailed } contact_ = Contact::kWaiting;
  bool answered_ = false;
};

// True when the line reads as avrdude's statement of an error (not a warning).
bool IsErrorLine(std::string_view line);
// True for the error of a device signature other than the part's.
bool IsSignatureError(std::string_view line);

}  // namespace tamrik
