// What a person can do about a failed run. avrdude's reason line is technical English; for
// the few failures that make up nearly all real ones, the failure status first says in one
// short Russian line what to check, then gives avrdude's own line. An unknown reason shows
// avrdude's line alone.
//
// The words are taken from real avrdude output: 7.1 (the samples in tests/unit/data/avrdude)
// and the 6.3 that many Arduino installations carry ("avrdude: ser_open(): can't open device").
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tamrik {

struct FailureAdvice {
  std::string_view advice;
  // The reason line matches when it holds any of these, without regard to letter case.
  std::array<std::string_view, 4> words;
};

// Looked at in this order; the first row that matches gives the advice.
inline constexpr std::array<FailureAdvice, 6> kFailureAdvice{{
    {"Порт не открылся: подключите плату, выберите её порт и закройте программу, которая его заняла.",
     {"cannot open port", "can't open device", "ser_open()", "unable to open port"}},
    {"Плата не отвечает: проверьте порт и тип платы.",
     {"not responding", "not in sync", "unable to open programmer", ""}},
    {"HEX-файл не читается: проверьте путь к нему.", {"not readable", "open input file", "", ""}},
    {"Это не файл Intel HEX: укажите HEX-файл, который собрал компилятор.", {"intel hex", "rectype", "checksum", ""}},
    {"Прошивка больше флеш-памяти платы: проверьте, для какой платы она собрана.", {"out of range", "", "", ""}},
    // Without its avrdude.conf, avrdude 7.1 knows no programmer and says only that. Where the
    // code page lacks the letters of its folder, it cannot name the file ("C:\???\avrdude.conf").
    {"avrdude не прочёл avrdude.conf: он должен лежать рядом с avrdude.exe, а в пути к папке не должно быть "
     "букв, которых нет в языке системы.",
     {"config file", "configuration file", "programmer id", ""}},
}};

// The advice for avrdude's reason line; empty for a reason the table does not know.
std::string_view AdviceFor(std::string_view reason);

// The reason as the failure status shows it: the advice, when there is one, on a line of its
// own before avrdude's line.
std::string ExplainReason(std::string_view reason);

}  // namespace tamrik
