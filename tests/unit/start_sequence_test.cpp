/*
 * The start of the program is run against recording steps to pin the order in which settings are
 * read and applied. RunStart and RunStartSequence read the store and hand each value to a
 * StartSteps method; the recorder turns each call into a line with the value and the number of
 * reads so far. One comparison of the log therefore checks the order, the values and the moment of
 * each read.
 */
#include "app/start_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_settings_store.h"

namespace tamrik {
namespace {

// Logs each step with the value it was given, and the settings reads made before it.
class RecordingSteps : public StartSteps {
 public:
  // The store is kept by reference, so its read count is asked afresh at every step; it must
  // outlive this object.
  explicit RecordingSteps(const testing::FakeSettingsStore& store) : store_(store) {}

  void ToggleFade() override { Log("fade"); }
  void SetParameterTemplate(const TData& v) override { Log("template " + Shown(v)); }
  void RefreshPorts() override { Log("ports"); }
  void StartCollapseTimer() override { Log("collapse timer"); }
  void ShowStatus(const TData& v) override { Log("status " + Shown(v)); }
  void ApplyHexPath(const TData& v) override { Log("hex " + Shown(v)); }
  void ApplyConsoleMode(const TData& v) override { Log("console " + Shown(v)); }
  void ApplyAutoMode(const TData& v) override { Log("auto " + Shown(v)); }
  void RestoreBoard(const TData& v) override { Log("board " + Shown(v)); }
  void LoadPosition() override { Log("position"); }
  void Show() override { Log("show"); }
  void AcceptDrops() override { Log("drops"); }

  std::vector<std::string> log;

 private:
  // The kind is part of the line, so an integer 1 and a text "1" can't be mistaken for each other.
  static std::string Shown(const TData& v) {
    if (v.IsNothing()) return "nothing";
    return (v.IsInteger() ? "int " : "text ") + ToText(v);
  }
  // Each step's own read comes right before it: a read counted per step.
  void Log(const std::string& step) { log.push_back(step + " (reads " + std::to_string(store_.reads()) + ")"); }

  const testing::FakeSettingsStore& store_;
};

TEST(StartSequence, BringsTheSettingsBackInItsOrderThenShowsTheWindowAndWritesNothing) {
  testing::FakeSettingsStore store;
  store.Put("AVRDUDE", "Param", "-p%1");
  store.Put("Init", "HEX", "C:\\fw\\blink.hex");
  store.Put("Init", "Consol", "1");
  store.Put("Init", "Auto", "2");
  store.Put("Init", "Arduino", "Nano");
  RecordingSteps steps(store);
  RunStart(store, steps);
  // The count rises only at the template, hex, console, auto and board steps. Reading all the
  // settings in advance would give 5 on the first line.
  EXPECT_EQ(steps.log, (std::vector<std::string>{
                           "fade (reads 0)",
                           "template text -p%1 (reads 1)",
                           "ports (reads 1)",
                           "collapse timer (reads 1)",
                           "status nothing (reads 1)",
                           "hex text C:\\fw\\blink.hex (reads 2)",
                           "console int 1 (reads 3)",
                           "auto int 2 (reads 4)",
                           "board text Nano (reads 5)",
                           "position (reads 5)",
                           "show (reads 5)",
                           "drops (reads 5)",
                       }));
  EXPECT_TRUE(store.writes().empty());
}

TEST(StartSequence, MissingSettingsReachTheirStepsAsEmptyTextOrZero) {
  testing::FakeSettingsStore store;
  RecordingSteps steps(store);
  // This call ends with the board; the position, show and drops steps come only from RunStart.
  RunStartSequence(store, steps);
  // Two blanks before "(reads" mean an empty text was passed, which differs from "nothing".
  EXPECT_EQ(steps.log, (std::vector<std::string>{
                           "fade (reads 0)", "template text  (reads 1)", "ports (reads 1)",
                           "collapse timer (reads 1)", "status nothing (reads 1)", "hex text  (reads 2)",
                           "console int 0 (reads 3)", "auto int 0 (reads 4)", "board text  (reads 5)",
                       }));
}

}  // namespace
}  // namespace tamrik
