/*
 * Checks what follows when a HEX path comes from the stored setting, from typing or from a drop.
 * HexInput, the formatter, the folder watcher and the panel switch run against fakes of the box,
 * the settings store, the directory watch, the form and the clock. Box, store, watch and form
 * write to one log, so a test can hold the order of effects across them. Time moves when a test
 * advances the clock, which is how the pause between typing and watching is reached.
 */
#include "ui/hex_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/ascii_path_case.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_settings_store.h"
#include "settings/settings.h"

namespace tamrik {
namespace {

// Everything the HEX input touches, logged in one order.
struct Log {
  std::vector<std::string> lines;
};

// An edit box that reports every set as a change, while the set is going on, as the
// system's edit control does.
class FakeBox : public HexBox {
 public:
  explicit FakeBox(Log& log) : log_(log) {}
  std::string Text() const override { return text_; }
  // The text is stored before the change is reported, so Text() called from OnBoxChanged gives the
  // new one. HexInput must tell this report from a user's edit, or its own sets would be written
  // to the store.
  void SetText(std::string_view text) override {
    log_.lines.push_back("box " + std::string(text));
    text_ = text;
    if (input) input->OnBoxChanged();
  }
  // Logs nothing itself, so a "box" line in the log comes from SetText and not from typing.
  void Type(std::string_view text) {  // the user's edit
    text_ = text;
    input->OnBoxChanged();
  }
  // Null until SetUp, since the box is built before the HexInput that it reports to.
  HexInput* input = nullptr;

 private:
  Log& log_;
  std::string text_ = "кинь на форму";
};

class LoggingWatch : public DirectoryChanges {
 public:
  explicit LoggingWatch(Log& log) : log_(log) {}
  // Logs the folder alone; WaitFor and Stop leave no trace in the log.
  void Restart(std::uint32_t, const std::string& folder, const std::string&) override {
    log_.lines.push_back("watch " + folder);
  }
  void WaitFor(std::uint32_t, const std::string&) override {}
  void Stop() override {}

 private:
  Log& log_;
};

class LoggingForm : public FormView {
 public:
  explicit LoggingForm(Log& log) : log_(log) {}
  void SetWindowHeight(int h) override { log_.lines.push_back("height " + std::to_string(h)); }
  void SetTopmost(bool) override {}
  void SetOpacity(std::uint8_t) override {}

 private:
  Log& log_;
};

class HexInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.input = &input_;
    // Marks when a write happens; what was written is read from store_.writes().
    store_.on_write = [this] { log_.lines.push_back("write"); };
  }
  void Compose() { log_.lines.push_back("compose " + formatter_.line()); }

  // Members are built in this order: log_ comes before the fakes that refer to it, and input_
  // last, as it is made from five of those above it.
  Log log_;
  FakeBox box_{log_};
  testing::FakeSettingsStore store_;
  // The third source reads the box at the moment of composing, so with the template "%3" the line
  // shows which text the box held then.
  CommandFormatter formatter_{CommandFormatter::Sources{[] { return std::string("COM3"); },
                                                        [] { return std::string("115200"); },
                                                        [this] { return box_.Text(); }}};
  LoggingWatch watch_{log_};
  testing::FakeClock clock_;
  testing::AsciiPathCase path_case_;
  FolderWatcher watcher_{FolderWatcher::Parts{watch_, clock_, path_case_, [] {}, {}, {}}, Texts(Language::kRussian)};
  LoggingForm form_{log_};
  PanelSwitch panel_{form_};
  HexInput input_{box_, store_, formatter_, watcher_, panel_};
};

TEST_F(HexInputTest, StartupAppliesTheStoredPathSilentlyAndWritesNothing) {
  formatter_.SetTemplate(TData("%3"));
  input_.ApplyHexPath(TData("C:\\fw\\blink.hex"));
  EXPECT_EQ(formatter_.line(), "кинь на форму") << "composed while the box still holds its earlier text";
  // At startup the watch begins before the box is set, and without any step of the clock.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"watch C:\\fw\\", "box C:\\fw\\blink.hex"}));
  EXPECT_TRUE(store_.writes().empty());
  EXPECT_EQ(box_.Text(), "C:\\fw\\blink.hex");
}

TEST_F(HexInputTest, EveryChangeTheUserMakesIsWrittenThenApplied) {
  formatter_.SetTemplate(TData("%3"));
  input_.ApplyHexPath(TData(""));
  log_.lines.clear();
  box_.Type("C:\\fw\\a.hex");
  clock_.Advance(FolderWatcherTimings::kTypingPauseMs);
  box_.Type("");
  clock_.Advance(FolderWatcherTimings::kTypingPauseMs);
  // A change is stored and the box set again at once; the folder is watched after the pause. An
  // emptied box gives the folder "\".
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"write", "box C:\\fw\\a.hex", "watch C:\\fw\\", "write", "box ",
                                                  "watch \\"}));
  EXPECT_EQ(store_.writes().back(), (testing::FakeSettingsStore::Write{"Init", "HEX", ""}));
  EXPECT_EQ(formatter_.line(), "");
  // HexInput has just set the box and ignored the report of that set; if it went on ignoring, this
  // edit would not reach the store.
  box_.Type("x");
  EXPECT_EQ(store_.writes().size(), 3u) << "no keystroke is swallowed after a silent set";
}

TEST_F(HexInputTest, APastedPathIsWatchedWithoutItsQuotesAndBlanksWhileTheBoxAndTheSettingKeepThem) {
  input_.ApplyHexPath(TData(""));
  log_.lines.clear();
  box_.Type(" \"C:/fw/build\\blink.hex\" ");
  clock_.Advance(FolderWatcherTimings::kTypingPauseMs);
  // The watched folder has its "/" turned into "\", while the text set back into the box keeps it.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"write", "box  \"C:/fw/build\\blink.hex\" ", "watch C:\\fw\\build\\"}))
      << "the user's text stays in the box: a blank typed at the end is not taken away under the caret";
  EXPECT_EQ(ReadSetting(store_, kHexSetting), TData(" \"C:/fw/build\\blink.hex\" "));
  EXPECT_EQ(watcher_.hex_name(), "blink.hex");
}

// A network path typed key by key: each partial server name would start a watch of its own (a
// folder open that may take long on the worker); the watch waits until the typing pauses.
TEST_F(HexInputTest, ATypedPathIsWatchedOnceTheTypingPausesOrTheBoxLosesTheFocus) {
  input_.ApplyHexPath(TData("C:\\fw\\blink.hex"));
  const std::string path = "\\\\server\\fw\\blink.hex";
  const auto watches = [&] {
    std::vector<std::string> out;
    for (const std::string& line : log_.lines)
      if (line.rfind("watch ", 0) == 0) out.push_back(line);
    return out;
  };
  log_.lines.clear();
  for (std::size_t n = 1; n <= path.size(); ++n) {
    box_.Type(path.substr(0, n));
    clock_.Advance(100);
  }
  EXPECT_TRUE(watches().empty()) << "no watch while the keys come";
  EXPECT_EQ(store_.writes().size(), path.size()) << "each keystroke is stored at once";
  // 100 ms have already passed since the last key, so this stops one millisecond short of the
  // pause, and the Advance(1) below completes it.
  clock_.Advance(FolderWatcherTimings::kTypingPauseMs - 100 - 1);
  EXPECT_TRUE(watches().empty());
  clock_.Advance(1);
  EXPECT_EQ(watches(), std::vector<std::string>{"watch \\\\server\\fw\\"});

  log_.lines.clear();
  box_.Type("C:\\fw\\other.hex");
  input_.OnBoxLeft();
  EXPECT_EQ(watches(), std::vector<std::string>{"watch C:\\fw\\"}) << "the focus gone: at once";
  // Goes far past the pause, so a watch still pending from the typing would show up here.
  clock_.Advance(10 * FolderWatcherTimings::kTypingPauseMs);
  EXPECT_EQ(watches().size(), 1u) << "and not again after the pause";

  log_.lines.clear();
  box_.Type("D:\\x.hex");
  input_.Drop(std::vector<std::string>{"E:\\y\\fw.hex"});
  clock_.Advance(10 * FolderWatcherTimings::kTypingPauseMs);
  EXPECT_EQ(watches(), std::vector<std::string>{"watch E:\\y\\"}) << "a drop is watched at once, the typed path never";
}

TEST_F(HexInputTest, DroppedFilesOpenThePanelAndAreAppliedOneAfterTheOther) {
  const std::vector<std::string> paths = {"C:\\a\\A.hex", "D:\\b\\B.hex"};
  input_.Drop(paths);
  // Each file sets the box, is written and watched, and sets the box again, before the next one
  // starts. The panel opens once, ahead of the first, and the last path is the one that stays.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"height 212", "box C:\\a\\A.hex", "write", "watch C:\\a\\",
                                                  "box C:\\a\\A.hex", "box D:\\b\\B.hex", "write", "watch D:\\b\\",
                                                  "box D:\\b\\B.hex"}));
  EXPECT_EQ(ReadSetting(store_, kHexSetting), TData("D:\\b\\B.hex"));
  EXPECT_EQ(store_.writes().size(), 2u);

  log_.lines.clear();
  input_.Drop(std::span(&paths[1], 1));
  EXPECT_EQ(store_.writes().size(), 3u) << "the same file again counts as a change";
  EXPECT_EQ(log_.lines.front(), "box D:\\b\\B.hex") << "an open panel stays as it is";
}

}  // namespace
}  // namespace tamrik
