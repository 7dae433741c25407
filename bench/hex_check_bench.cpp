// The HEX check's row of the performance table: reading and checking a HEX file of a full
// 32,256-byte image (the largest an Uno takes, about 90 KB of text) as the window thread does
// before a run, beside reading the same file alone, timed in turns in the same run.
// Usage: hex_check_bench.exe [RUNS]; exit code 1 when the row could not be measured.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench_table.h"
#include "flash/hex_file_reader_win32.h"
#include "flash/board_table.h"
#include "flash/hex_check.h"
#include "win32/text_win32.h"

namespace {

using tamrik::bench::NowMs;
using tamrik::bench::Samples;

// An image of size bytes from address 0, 16 a record, with CR LF line ends.
std::string Image(std::uint32_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint32_t a = 0; a < size; a += 16) {
    unsigned char bytes[21] = {16, static_cast<unsigned char>(a >> 8), static_cast<unsigned char>(a), 0};
    unsigned sum = 16 + (a >> 8 & 0xFF) + (a & 0xFF);
    for (int i = 0; i < 16; ++i) sum += bytes[4 + i] = static_cast<unsigned char>((a + i) * 7);
    bytes[20] = static_cast<unsigned char>(-sum);
    text += ':';
    for (unsigned char b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
    text += "\r\n";
  }
  return text + ":00000001FF\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring path = std::wstring(folder) + L"tamrik_hex_check_bench.hex";
  const std::string text = Image(tamrik::kOptibootRoom);
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
  const std::string narrow = tamrik::win32::Narrow(path);

  Samples check, read;
  bool fits = true;
  for (int i = 0; i < runs; ++i) {
    double start = NowMs();
    const auto bytes = tamrik::win32::ReadHexFile(narrow);
    const tamrik::HexVerdict verdict = tamrik::CheckHex(bytes.value_or(""), tamrik::kOptibootRoom);
    check.Add(NowMs() - start);
    fits = fits && verdict.kind == tamrik::HexVerdict::Kind::kFits && verdict.size == tamrik::kOptibootRoom;
    start = NowMs();
    tamrik::win32::ReadHexFile(narrow);
    read.Add(NowMs() - start);
  }
  ::DeleteFileW(path.c_str());
  // A check that did not find the image whole measured something else.
  tamrik::bench::Unmeasured unmeasured;
  tamrik::bench::PrintRow("HEX check before a run, 32,256-byte image (" + std::to_string(text.size()) +
                              " bytes of text), ms",
                          fits ? check.Summary(2) : unmeasured.Because("the check did not find the image whole"),
                          "read alone: " + read.Summary(2), tamrik::bench::Ratio(check.Median(), read.Median()),
                          "under 5 ms");
  return unmeasured.ExitCode();
}
