// What a person can do about a failed run. avrdude's reason line is technical English; for
// the few failures that make up nearly all real ones, the failure status first says in one
// short line what to check, then gives avrdude's own line. An unknown reason shows
// avrdude's line alone.
//
// The words are taken from real avrdude output of every version a user may bring: 6.3 (older
// Arduino installations), 7.1 (the release's), 7.3 and 8.1 (the transcripts in
// tests/unit/data/avrdude_versions).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/texts.h"

namespace tamrik {

struct FailureAdvice {
  TextId advice;  // its text in core/texts
  // The reason line matches when it holds any of these, without regard to letter case.
  std::array<std::string_view, 6> words;
};

// Looked at in this order; the first row that matches gives the advice.
inline constexpr std::size_t kNoAnswerAdvice = 1;  // the board does not answer
inline constexpr std::array<FailureAdvice, 9> kFailureAdvice{{
    // ser_open() failed. 7.3 and 8.x then add "unable to open port ... for programmer", which
    // alone (after sync attempts the board did not answer) is the board's row.
    {TextId::kAdvicePort, {"cannot open port", "can't open device", "", "", "", ""}},
    {TextId::kAdviceBoard,
     {"not responding", "not in sync", "out of sync", "communicate with device", "unable to open programmer",
      "for programmer"}},
    {TextId::kAdviceHexUnreadable, {"not readable", "open input file", "", "", "", ""}},
    // Before "not Intel HEX": 7.3 says "Intel Hex record [0x8000, 0x800f] out of range".
    {TextId::kAdviceTooLarge, {"out of range", "", "", "", "", ""}},
    {TextId::kAdviceNotHex, {"intel hex", "rectype", "checksum", "invalid record", "", ""}},
    // An avrdude.exe brought from elsewhere beside the release's avrdude.conf, or the other way
    // round: 8.x reads a 7.x file with 144 "unable to locate ... in multi-memory address space"
    // lines, a 6.3 one stops at "unknown token"; 6.3 and 7.1 cannot read a later one (a file
    // that cannot be opened says so first); 7.3 and 8.x warn of the file's version.
    {TextId::kAdviceForeignConfig,
     {"unknown token", "multi-memory address space", "error reading system wide configuration file",
      "unable to process system wide configuration file", "configuration file version", ""}},
    // Where the code page lacks the letters of its folder, avrdude cannot name the file
    // ("C:\???\avrdude.conf").
    {TextId::kAdviceConfig, {"config file", "configuration file", "", "", "", ""}},
    // ser_open(): the port opened but refused the speed or its buffers and timeouts (a driver of
    // a USB serial chip that does not take them): no other program holds it.
    {TextId::kAdviceSpeed, {"com-state", "set buffers", "initial timeout", "", "", ""}},
    // avrdude knows no programmer of the -c id: one a hand-written Param names, or any at all
    // when its avrdude.conf is missing (then it says only that).
    {TextId::kAdviceProgrammer, {"programmer id", "no programmer has been specified", "", "", "", ""}},
}};

// The advice for avrdude's reason line; nothing for a reason the table does not know.
std::optional<TextId> AdviceFor(std::string_view reason);

// The reason as the failure status shows it: the advice, when there is one, on a line of its
// own before avrdude's line.
std::string ExplainReason(std::string_view reason, const Texts& texts);

}  // namespace tamrik
