// What a person can do about a failed run. avrdude's reason line is technical English; for
// the few failures that make up nearly all real ones, the failure status first says in one
// short line what to check, then gives avrdude's own line. An unknown reason shows
// avrdude's line alone.
//
// The words are taken from real avrdude output: 7.1 (the samples in tests/unit/data/avrdude)
// and the 6.3 that many Arduino installations carry ("avrdude: ser_open(): can't open device").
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
  std::array<std::string_view, 4> words;
};

// Looked at in this order; the first row that matches gives the advice.
inline constexpr std::array<FailureAdvice, 8> kFailureAdvice{{
    {TextId::kAdvicePort, {"cannot open port", "can't open device", "unable to open port", ""}},
    {TextId::kAdviceBoard, {"not responding", "not in sync", "unable to open programmer", ""}},
    {TextId::kAdviceHexUnreadable, {"not readable", "open input file", "", ""}},
    {TextId::kAdviceNotHex, {"intel hex", "rectype", "checksum", ""}},
    {TextId::kAdviceTooLarge, {"out of range", "", "", ""}},
    // Where the code page lacks the letters of its folder, avrdude cannot name the file
    // ("C:\???\avrdude.conf").
    {TextId::kAdviceConfig, {"config file", "configuration file", "", ""}},
    // ser_open(): the port opened but refused the speed or its buffers and timeouts (a driver of
    // a USB serial chip that does not take them): no other program holds it.
    {TextId::kAdviceSpeed, {"com-state", "set buffers", "initial timeout", ""}},
    // avrdude knows no programmer of the -c id: one a hand-written Param names, or any at all
    // when its avrdude.conf is missing (then it says only that).
    {TextId::kAdviceProgrammer, {"programmer id", "no programmer has been specified", "", ""}},
}};

// The advice for avrdude's reason line; nothing for a reason the table does not know.
std::optional<TextId> AdviceFor(std::string_view reason);

// The reason as the failure status shows it: the advice, when there is one, on a line of its
// own before avrdude's line.
std::string ExplainReason(std::string_view reason, const Texts& texts);

}  // namespace tamrik
