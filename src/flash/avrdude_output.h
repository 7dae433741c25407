// What the tool takes from avrdude's error stream while a hidden run goes on: how far the
// write and the verify have come, and the line that says why a failed run failed.
//
// avrdude writes its progress bar differently when the stream is a pipe: a header such as
// "Writing | ", then one "#" per 2 % as the work goes on, each on its own with no line end,
// then " | 100% 0.52s" and a line end. So the reader is fed bytes as they arrive, not lines.
// 6.3 prints an error in the middle of a bar on the bar's line ("Writing | ####avrdude.exe:
// stk500_recv(): ..."): such a line is split where the bar's "#" end.
//
// Every avrdude from 6.3 to 8.x is read; each marks its kinds of message in its own form:
//   6.3   "avrdude.exe: <text>" for errors and information alike; the words tell them apart
//   7.x   "avrdude error: ", "avrdude <function>() error: ", "avrdude OS error: ",
//         "... warning: "; information "avrdude: <text>"
//   8.x   "Error: ", "OS error: ", "Error <function>() <file> <line>: ", "Warning: ";
//         information without a mark
// Indented lines are details of the line before. Words inside a quoted or named path
// (a folder named "failed builds") never make a line an error.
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
  // The first line that reads as an error, trimmed; empty when none has been seen. Once the
  // board has answered, the unanswered attempts before it are no reason any more. avrdude
  // states the cause first and follows it with consequences ("read from file failed",
  // "unable to open programmer") and its closing "done" line, so the first error line is the
  // one that tells the user why. A wrong device signature is passed over when another error
  // follows: with -F avrdude goes on past it, so it is not what ended the run. A warning that
  // avrdude.conf is of another version comes before every error: it is the likeliest cause.
  std::string reason() const;
  // True once avrdude said that nothing answered its first attempt to reach the programmer
  // ("programmer is not responding", "not in sync") before the programmer answered and before
  // any other error: the board's bootloader may listen at another speed. A port that does not
  // open or a file that cannot be read fails first with its own line, so it never counts.
  // Errors that come before the port is opened (an avrdude.conf of another version) count
  // neither as the board failing nor as an answer.
  bool unanswered() const { return contact_ == Contact::kUnanswered; }
  // True once the programmer has answered, at any attempt: also after a first attempt that
  // went unanswered (avrdude tries again, and the board may answer then).
  bool answered() const { return answered_; }

 private:
  void EndLine();
  void OnLineByte(char c);

  std::string line_;
  enum class Bar { kNone, kReading, kWriting } bar_ = Bar::kNone;
  // Where in a bar's line the bytes are: the blank after the header, the "#" (or the "-" of a
  // bar closed early), the closing " | 25% 1.02s".
  enum class BarPart { kHeader, kFill, kEnd } bar_part_ = BarPart::kHeader;
  bool wrote_ = false;
  int hashes_ = 0;
  FlashProgress progress_;
  std::string reason_;
  bool reason_unanswered_ = false;  // reason_ is an attempt nothing answered
  std::string signature_reason_;
  enum class Contact { kWaiting, kAnswered, kUnanswered, kFailed } contact_ = Contact::kWaiting;
  bool answered_ = false;
};

// avrdude's own words of a line: every quoted span, full path and device name cut out, and
// every word that names a file ("failed.hex", "builds\\x.hex"), so that only those words tell
// what a line says ("C:\\Arduino for programmers\\x.hex" says nothing of a programmer).
std::string ReasonWords(std::string_view line);
// True when the line reads as avrdude's statement of an error (not a warning), in the form of
// any version.
bool IsErrorLine(std::string_view line);
// True for an error about avrdude.conf itself, which comes before the port is opened: one of
// another version ("unknown token", 8.x's "unable to locate ... in multi-memory address space"
// for a 7.x file), or one that cannot be read.
bool IsConfigError(std::string_view line);
// The version avrdude named in its banner, shown with -v ("avrdude.exe: Version 6.3, compiled
// on ...", "avrdude: Version 7.1", "Avrdude version 8.1"), from its first line that names one;
// empty when none does.
std::string_view AvrdudeVersion(std::string_view output);
// True for the error of a device signature other than the part's.
bool IsSignatureError(std::string_view line);

}  // namespace tamrik
