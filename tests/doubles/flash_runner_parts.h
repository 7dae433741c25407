// A flash runner's parts for a test: the five it always needs, and each of the others set by
// name where the test gives it (a line, a path, a board, a reader, the port), so no test writes
// the parts out field by field.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "flash/flash_run.h"

namespace tamrik::testing {

class FlashRunnerParts {
 public:
  FlashRunnerParts(TimerFactory& timers, FlashStatusSink& status, AvrdudeLauncher& launcher, const AnsiPaths& ansi,
                   SettingsStore& store)
      : parts_{timers,   status, launcher, ansi, store, [] { return std::string(); }, [] { return std::string(); },
               [](bool) {}, [](bool) {}, nullptr, nullptr, {}, {}} {}

  FlashRunnerParts& Line(std::function<std::string()> line) {
    parts_.parameters = std::move(line);
    return *this;
  }
  FlashRunnerParts& HexPath(std::function<std::string()> path) {
    parts_.hex_path = std::move(path);
    return *this;
  }
  FlashRunnerParts& ConsoleButtons(std::function<void(bool)> show, std::function<void(bool)> hide) {
    parts_.show_console_show_button = std::move(show);
    parts_.show_console_hide_button = std::move(hide);
    return *this;
  }
  FlashRunnerParts& Board(RunBoard* board) {
    parts_.board = board;
    return *this;
  }
  FlashRunnerParts& Reader(HexFileReader* reader) {
    parts_.hex_reader = reader;
    return *this;
  }
  FlashRunnerParts& MissingPort(std::function<std::string()> missing) {
    parts_.missing_port = std::move(missing);
    return *this;
  }
  FlashRunnerParts& Port(std::function<std::string()> port) {
    parts_.port = std::move(port);
    return *this;
  }

  // The parts as given; FlashRunner takes them by value.
  FlashRunner::Parts Build() const { return parts_; }

 private:
  FlashRunner::Parts parts_;
};

}  // namespace tamrik::testing
