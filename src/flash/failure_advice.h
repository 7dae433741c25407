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
inline constexpr std::array<FailureAdvice, 8> kFailureAdvice{{
    {"Порт не открылся: подключите плату, выберите её порт и закройте программу, которая его заняла.",
     {"cannot open port", "can't open device", "unable to open port", ""}},
    {"Плата не отвечает: проверьте порт и тип платы.",
     {"not responding", "not in sync", "unable to open programmer", ""}},
    {"HEX-файл не читается: проверьте путь к нему.", {"not readable", "open input file", "", ""}},
    {"Это не файл Intel HEX: укажите HEX-файл, который собрал компилятор.", {"intel hex", "rectype", "checksum", ""}},
    {"Прошивка больше флеш-памяти платы: проверьте, для какой платы она собрана.", {"out of range", "", "", ""}},
    // Where the code page lacks the letters of its folder, avrdude cannot name the file
    // ("C:\???\avrdude.conf").
    {"avrdude не прочёл avrdude.conf: он должен лежать рядом с avrdude.exe, а в пути к папке не должно быть "
     "букв, которых нет в языке системы.",
     {"config file", "configuration file", "", ""}},
    // ser_open(): the port opened but refused the speed or its buffers and timeouts (a driver of
    // a USB serial chip that does not take them): no other program holds it.
    {"Порт открылся, но не принял скорость: проверьте, что это порт платы, и переустановите драйвер её "
     "USB-переходника.",
     {"com-state", "set buffers", "initial timeout", ""}},
    // avrdude knows no programmer of the -c id: one a hand-written Param names, or any at all
    // when its avrdude.conf is missing (then it says only that).
    {"avrdude не знает программатор из строки параметров: проверьте -c в Param (tamrik_uploader.ini), а без "
     "Param — что avrdude.conf лежит рядом с avrdude.exe.",
     {"programmer id", "no programmer has been specified", "", ""}},
}};

// The advice for avrdude's reason line; empty for a reason the table does not know.
std::string_view AdviceFor(std::string_view reason);

// The reason as the failure status shows it: the advice, when there is one, on a line of its
// own before avrdude's line.
std::string ExplainReason(std::string_view reason);

}  // namespace tamrik
