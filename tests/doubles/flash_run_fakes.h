// What a flash run's tests stand it on: a status sink that records what it showed, an avrdude
// launcher, an ANSI code page, a board list and a HEX reader, each a fake the test drives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/fake_clock.h"
#include "flash/flash_run.h"

namespace tamrik::testing {

// What the runs showed, each with the clock's time.
struct Shown {
  std::uint64_t at;
  std::string what;
  bool operator==(const Shown&) const = default;
};

// A status as the recording sinks write it: "status Flashing".
inline std::string StatusName(StatusIndex status) {
  switch (status) {
    case StatusIndex::kNoChanges: return "NoChanges";
    case StatusIndex::kChanged: return "Changed";
    case StatusIndex::kFlashing: return "Flashing";
    case StatusIndex::kDone: return "Done";
    case StatusIndex::kFailed: return "Failed";
  }
  return "?";
}

class RecordingSink : public FlashStatusSink {
 public:
  explicit RecordingSink(const FakeClock& clock) : clock_(clock) {}
  void ShowStatus(StatusIndex status) override { shown.push_back({clock_.now(), "status " + StatusName(status)}); }
  void ShowFailure(std::string_view reason) override { shown.push_back({clock_.now(), "failure: " + std::string(reason)}); }
  void ShowProgress(const FlashProgress& p) override {
    shown.push_back({clock_.now(), "progress " + std::to_string(static_cast<int>(p.phase)) + " " +
                                       std::to_string(p.percent)});
  }
  void SetNote(StatusNote note, std::string_view text) override {
    shown.push_back({clock_.now(), "note " + std::to_string(static_cast<int>(note)) + ": " + std::string(text)});
  }
  void ShowDetail(std::string_view text) override { shown.push_back({clock_.now(), "detail: " + std::string(text)}); }
  std::vector<Shown> shown;

 private:
  const FakeClock& clock_;
};

class FakeLauncher : public AvrdudeLauncher {
 public:
  explicit FakeLauncher(const FakeClock& clock) : clock_(clock) {}
  std::optional<std::string> StartHidden(std::uint32_t run_id, const std::string& parameters) override {
    log.push_back({clock_.now(), "hidden " + std::to_string(run_id) + ": " + parameters});
    return hidden_error;
  }
  void StopHidden() override { log.push_back({clock_.now(), "stop hidden"}); }
  void EndHidden() override { log.push_back({clock_.now(), "end hidden"}); }
  bool HiddenAnswered() const override { return answered; }
  AvrdudeExit RunConsole(const std::string& parameters) override {
    log.push_back({clock_.now(), "console: " + parameters});
    return console_exit;
  }
  std::vector<Shown> log;
  std::optional<std::string> hidden_error;
  AvrdudeExit console_exit;
  bool answered = false;  // what the held run's reader has seen by now

 private:
  const FakeClock& clock_;
};

// A code page that holds ASCII only; short names are upper-cased 8.3 stand-ins.
class AsciiPaths : public AnsiPaths {
 public:
  bool Representable(std::string_view text) const override {
    for (unsigned char c : text)
      if (c >= 0x80) return false;
    return true;
  }
  std::optional<std::string> ShortPath(std::string_view path) const override {
    if (!short_names) return std::nullopt;
    if (path.ends_with(".conf")) return std::string("C:\\MOIPRO~1\\AVRDUDE.CON");
    return std::string("C:\\FW\\BLINK~1.HEX");
  }
  std::optional<std::string> AvrdudeConfig() const override { return config; }
  std::optional<std::string> AvrdudeProgram() const override { return program; }
  bool short_names = true;
  std::optional<std::string> config;
  std::optional<std::string> program;
};

// The board list as the runs see it: the line at another speed is "-b<baud>".
class FakeBoard : public RunBoard {
 public:
  int board() const override { return index; }
  bool TemplateUses(Placeholder placeholder) const override {
    switch (placeholder) {
      case Placeholder::kPort: return uses_port;
      case Placeholder::kBaud: return uses_baud;
      case Placeholder::kHex: return uses_hex;
    }
    return false;
  }
  bool BuiltInTemplate() const override { return built_in; }
  std::string LineAtBaud(std::string_view baud) const override { return "-b" + std::string(baud); }
  void Choose(int i) override { chosen.push_back(i); }
  int index = 0;
  bool uses_port = true;
  bool uses_baud = true;
  bool uses_hex = true;
  bool built_in = true;
  std::vector<int> chosen;
};

// The HEX file as the worker reads it: at once (from inside Read), or when the test hands the
// bytes over.
class FakeHexReader : public HexFileReader {
 public:
  void Read(std::uint32_t id, const std::string& path) override {
    reads.push_back(path);
    if (at_once && runner != nullptr) {
      runner->OnHexRead(id, file);
    } else {
      pending.push_back(id);
    }
  }
  FlashRunner* runner = nullptr;
  bool at_once = true;
  std::optional<std::string> file;  // nothing: it cannot be read
  std::vector<std::string> reads;
  std::vector<std::uint32_t> pending;
};

// An Intel HEX file of this many bytes from address 0.
inline std::string HexOfSize(std::uint32_t bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint32_t a = 0; a < bytes; a += 16) {
    const std::uint8_t count = static_cast<std::uint8_t>(std::min<std::uint32_t>(16, bytes - a));
    std::string line = ":";
    std::uint8_t sum = 0;
    for (std::uint8_t b : {count, static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a), std::uint8_t{0}}) {
      line += {kDigits[b >> 4], kDigits[b & 15]};
      sum = static_cast<std::uint8_t>(sum + b);
    }
    line += std::string(2u * count, '0');
    const std::uint8_t check = static_cast<std::uint8_t>(-sum);
    text += line + kDigits[check >> 4] + kDigits[check & 15] + "\r\n";
  }
  return text + ":00000001FF\r\n";
}

}  // namespace tamrik::testing
