// libFuzzer target for the reader of avrdude's error stream. The first byte chooses the size
// of the pieces the rest is fed in, as a pipe may cut it anywhere.
//
// Properties: the progress stays within 0..100 % and its phase is one of the three; the reason
// is at most one kept line and holds no line end; and cutting the stream differently changes
// nothing: pieces of any size give what the whole stream fed at once gives (the progress, the
// reason and whether nothing answered).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "flash/avrdude_output.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tamrik::AvrdudeOutputReader;
  using tamrik::FlashPhase;
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view text = tamrik::fuzz::AsText(data + 1, size - 1);

  AvrdudeOutputReader whole;
  whole.Feed(text);
  AvrdudeOutputReader pieces;
  for (std::size_t at = 0; at < text.size(); at += piece) pieces.Feed(text.substr(at, piece));

  FUZZ_CHECK(pieces.progress() == whole.progress());
  FUZZ_CHECK(pieces.reason() == whole.reason());
  FUZZ_CHECK(pieces.unanswered() == whole.unanswered());
  const int percent = whole.progress().percent;
  FUZZ_CHECK(percent >= 0 && percent <= 100);
  const FlashPhase phase = whole.progress().phase;
  FUZZ_CHECK(phase == FlashPhase::kNone || phase == FlashPhase::kWriting || phase == FlashPhase::kVerifying);
  const std::string reason = whole.reason();
  FUZZ_CHECK(reason.size() <= AvrdudeOutputReader::kMaxLineBytes);
  FUZZ_CHECK(reason.find_first_of("\r\n") == std::string::npos);
  return 0;
}
