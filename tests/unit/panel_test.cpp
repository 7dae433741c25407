#include "ui/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/print_data.h"

namespace tamrik {
namespace {

// Records every call as one line, so the order of calls is part of what is compared.
class RecordingFormView : public FormView {
 public:
  void SetWindowHeight(int height) override { calls.push_back("height " + std::to_string(height)); }
  void SetTopmost(bool topmost) override { calls.push_back(topmost ? "topmost" : "not topmost"); }
  void SetOpacity(std::uint8_t alpha) override { calls.push_back("opacity " + std::to_string(alpha)); }

  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST(PanelSwitch, StartsClosedAndEveryChangeSetsTheNewStatesHeight) {
  RecordingFormView view;
  PanelSwitch panel(view);
  EXPECT_FALSE(panel.is_open());
  EXPECT_EQ(panel.value(), 56);

  panel.ClosePanel();  // closed already: nothing
  panel.TogglePanel();
  panel.OpenPanel();   // open already: nothing
  panel.TogglePanel();
  panel.OpenPanel();
  EXPECT_TRUE(panel.is_open());
  panel.ClosePanel();
  panel.ClosePanel();
  EXPECT_FALSE(panel.is_open());
  EXPECT_EQ(view.calls, (Calls{"height 212", "height 56", "height 212", "height 56"}));
}

// The start's shrink to the strip, and a file handed over before it: collapsed at once, and the
// panel the file then opens stays open.
TEST(StartCollapse, ShrinksToTheStripAfter100msOrAtOnceForAHandedOverFile) {
  const struct {
    const char* name;
    std::uint64_t handed_over_at;  // ms after the start; past the end: none
    Calls calls;
  } cases[] = {
      {"no file: the strip at 100 ms, the open panel closed", 1000, {"height 212", "height 56", "height 56"}},
      {"a file at 30 ms: at once, and the panel it opens stays", 30,
       {"height 212", "height 56", "height 56", "height 212"}},
      {"a file after the collapse: nothing more", 150, {"height 212", "height 56", "height 56", "height 212"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeClock clock;
    RecordingFormView view;
    PanelSwitch panel(view);
    StartCollapse collapse(clock, view, panel);
    panel.OpenPanel();  // shown at the stored, taller height
    collapse.Start();
    clock.Advance(c.handed_over_at);
    if (c.handed_over_at < 1000) {
      collapse.BeforeHandOver();
      panel.OpenPanel();  // what the handed-over file does
    }
    clock.Advance(1000);
    EXPECT_EQ(view.calls, c.calls);
  }
}

TEST(FadeToggle, PlacesTheWindowFirstThenGivesItTheNewStatesOpacity) {
  RecordingFormView view;
  FadeToggle fade(view);
  EXPECT_FALSE(fade.is_on());
  fade.ToggleFade();
  EXPECT_TRUE(fade.is_on());
  fade.ToggleFade();
  EXPECT_EQ(view.calls, (Calls{"topmost", "opacity 180", "not topmost", "opacity 255"}));
}

TEST(FormViewValues, ConvertLikeEveryOtherValue) {
  const struct {
    TData v;
    std::string opacity;
    std::string topmost;
    std::string height;
  } cases[] = {
      {TData(180), "opacity 180", "topmost", "height 180"},
      {TData(436), "opacity 180", "topmost", "height 436"},        // modulo 256
      {TData(-76), "opacity 180", "topmost", "height -76"},        // modulo 256, never negative
      {TData(256), "opacity 0", "topmost", "height 256"},
      {TData(0), "opacity 0", "not topmost", "height 0"},
      {TData("212"), "opacity 212", "topmost", "height 212"},      // only the integer 0 is false
      {TData(), "opacity 0", "topmost", "height 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.v));
    RecordingFormView view;
    SetOpacity(view, c.v);
    SetTopmost(view, c.v);
    SetWindowHeight(view, c.v);
    EXPECT_EQ(view.calls, (Calls{c.opacity, c.topmost, c.height}));
  }
}

}  // namespace
}  // namespace tamrik
