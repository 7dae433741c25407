#include "ui/position_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/display_scale.h"
#include "doubles/fake_settings_store.h"
#include "doubles/print_data.h"

namespace tamrik {
namespace {

using testing::FakeSettingsStore;

// How the fake window logs a placement.
std::string Placed(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" + std::to_string(height);
}

// A window that logs every placement, and the scale of the screen a move puts it on.
class FakeWindow : public WindowRectView {
 public:
  std::int32_t Left() const override { return left; }
  std::int32_t Top() const override { return top; }
  std::int32_t Width() const override { return width; }
  std::int32_t Height() const override { return height; }
  int Dpi() const override { return dpi; }
  void Place(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override {
    left = l;
    top = t;
    width = w;
    height = h;
    changes.push_back(Placed(l, t, w, h));
    Moved();
  }

  std::int32_t left = 580, top = 290, width = 119, height = 220;
  int dpi = 96;
  std::vector<std::string> changes;
  // Per-monitor scales: the scale of the screen at a left edge. A move onto a screen of another
  // scale resizes the window as the system's WM_DPICHANGED does (its size times the ratio).
  std::function<int(std::int32_t left)> dpi_at;

 private:
  void Moved() {
    if (!dpi_at || dpi_at(left) == dpi) return;
    const int to = dpi_at(left);
    width = width * to / dpi;
    height = height * to / dpi;
    dpi = to;
    changes.push_back("dpi=" + std::to_string(to));
  }
};

// Two monitors: a primary of 1280 x 800 with a taskbar of 40 at its foot, and one of
// 1920 x 1080 to its left.
class FakeScreens : public ScreenAreas {
 public:
  std::vector<Screen> Screens() const override { return screens; }
  std::vector<Screen> screens{{{0, 0, 1280, 800}, {0, 0, 1280, 760}}, {{-1920, 0, 0, 1080}, {-1920, 0, 0, 1080}}};
};

// The window's design lengths: its width, its height when created, collapsed and open; its
// background, where a press drags it, begins 48 px from its left edge, right of the status picture.
constexpr int kDesignLengths[] = {119, 220, 56, 212};
constexpr WindowDesign kDesign{kDesignLengths, 48};

class PositionFixture : public ::testing::Test {
 protected:
  FakeSettingsStore store;
  FakeWindow window;
  FakeScreens screens;
  PositionStore position{store, window, screens, kDesign};
};

TEST_F(PositionFixture, LoadAppliesStoredValuesInOneStepOnlyOnceAndWritesNothing) {
  store.Put("Position", "HEIGHT", "56");
  store.Put("position", "Top", "-20");
  store.Put("position", "Left", "-1000");
  position.LoadAtFirstShowing();
  EXPECT_EQ(window.changes, (std::vector<std::string>{"-1000,-20 119x56"})) << "in one step";
  EXPECT_EQ(window.width, 119);
  EXPECT_TRUE(position.shown());
  EXPECT_TRUE(store.writes().empty());

  store.Put("position", "Left", "5");  // later showings load nothing
  window.changes.clear();
  position.LoadAtFirstShowing();
  EXPECT_TRUE(window.changes.empty());
}

// The window starts on the primary screen (100 %) and its stored place is on the left one at
// 150 %: the stored size is given at the primary's scale, the move resizes the window for the
// left screen, and that size stays (a size set after the move would undo it).
TEST_F(PositionFixture, TheFirstPlacementGivesTheSizeAtTheScaleBeforeTheMoveOntoAScreenOfAnother) {
  window.dpi_at = [](std::int32_t left) { return left < 0 ? 144 : 96; };
  store.Put("position", "Left", "-1000");
  store.Put("position", "Top", "100");
  store.Put("position", "Width", "179");
  store.Put("position", "Height", "84");
  store.Put("position", "Dpi", "144");
  position.LoadAtFirstShowing();
  EXPECT_EQ(window.changes, (std::vector<std::string>{"-1000,100 119x56", "dpi=144"}));
  EXPECT_EQ(window.dpi, 144);
  EXPECT_EQ(window.width, 178) << "the system's resize for the screen's scale, kept";
  EXPECT_EQ(window.height, 84);
}

TEST_F(PositionFixture, APositionOffEveryScreenComesWholeOntoTheNearestWorkArea) {
  const struct {
    const char* name;
    std::int32_t left, top;
    std::optional<ScreenPoint> moved;  // after the load of left and top
  } cases[] = {
      {"on the primary", 300, 200, {}},
      {"on the left monitor", -1000, 900, {}},
      {"20 px of background on the primary's right edge", 1212, 200, {}},
      {"20 px on its foot, above the taskbar", 300, 740, {}},
      {"19 px of background on its right edge", 1213, 200, ScreenPoint{1161, 200}},
      {"only the status picture on its right edge", 1260, 200, ScreenPoint{1161, 200}},
      {"only behind the taskbar", 300, 780, ScreenPoint{300, 540}},
      {"right of every screen", 3000, 200, ScreenPoint{1161, 200}},
      {"below the primary", 600, 1500, ScreenPoint{600, 540}},
      {"above and right of both", 1500, -900, ScreenPoint{1161, 0}},
      {"below the left monitor", -1500, 1200, ScreenPoint{-1500, 860}},
      {"left of the left monitor", -2500, 100, ScreenPoint{-1920, 100}},
      {"far below, nearer the left monitor's foot", 300, 2147483000, ScreenPoint{-119, 860}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSettingsStore stored;
    FakeWindow w;
    PositionStore p{stored, w, screens, kDesign};
    stored.Put("position", "Left", std::to_string(c.left));
    stored.Put("position", "Top", std::to_string(c.top));
    p.LoadAtFirstShowing();
    std::vector<std::string> expected{Placed(c.left, c.top, 119, 220)};
    if (c.moved) expected.push_back(Placed(c.moved->left, c.moved->top, 119, 220));
    EXPECT_EQ(w.changes, expected);
    EXPECT_TRUE(stored.writes().empty());
  }
}

// A size stored at one display scale opened at another: converted exactly with the scale the
// file keeps beside it (guessed from the common scales in a file without it), then placed.
TEST(PositionStore, ASizeStoredAtAnotherScaleIsConvertedBeforeTheWindowIsPlaced) {
  const struct {
    const char* name;
    const char* left;
    const char* width;
    const char* height;
    const char* dpi;  // stored with the size; empty: an older file
    int window_dpi;
    std::int32_t left_after, width_after, height_after;
  } cases[] = {
      {"100 % at the right edge, opened at 200 %", "3000", "119", "56", "96", 192, 1024 - 238, 238, 112},
      {"100 %, an older file, opened at 200 %", "3000", "119", "56", "", 192, 1024 - 238, 238, 112},
      {"110 % opened at 100 %", "100", "131", "62", "106", 96, 100, 119, 56},
      {"350 % opened at 100 %", "100", "417", "196", "336", 96, 100, 119, 56},
      {"110 % opened at 175 %", "100", "131", "234", "106", 168, 100, 208, 371},
      {"150 % opened at 150 %", "100", "179", "84", "144", 144, 100, 179, 84},
      {"a size the design lacks, 100 % to 200 %", "100", "150", "56", "96", 192, 100, 300, 112},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSettingsStore stored;
    stored.Put("position", "Left", c.left);
    stored.Put("position", "Top", "100");
    stored.Put("position", "Width", c.width);
    stored.Put("position", "Height", c.height);
    if (*c.dpi) stored.Put("position", "Dpi", c.dpi);
    FakeWindow w;
    w.dpi = c.window_dpi;
    w.width = ScaleToDpi(119, c.window_dpi);
    w.height = ScaleToDpi(220, c.window_dpi);
    FakeScreens one;
    one.screens = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}}};
    PositionStore p{stored, w, one, kDesign};
    p.LoadAtFirstShowing();
    EXPECT_EQ(w.left, c.left_after);
    EXPECT_EQ(w.width, c.width_after);
    EXPECT_EQ(w.height, c.height_after);
    EXPECT_LE(w.left + w.width, 1024) << "whole on the screen";
  }
}

TEST(PlaceOnScreen, AWindowLargerThanTheWorkAreaGoesToItsCornerAndNoMonitorMeansNoMove) {
  const std::vector<Screen> one{{{0, 0, 800, 600}, {0, 30, 800, 600}}};
  EXPECT_EQ(PlaceOnScreen({900, 0, 900 + 1000, 700}, one, 48, 20), (ScreenPoint{0, 30}));
  EXPECT_EQ(PlaceOnScreen({5000, 5000, 5119, 5056}, {}, 48, 20), std::nullopt);
}

TEST_F(PositionFixture, LoadWithoutStoredPositionLeavesTheWindowAlone) {
  store.Put("position", "Width", "");
  position.LoadAtFirstShowing();
  EXPECT_TRUE(window.changes.empty());
  EXPECT_EQ(store.reads(), 5);
}

TEST_F(PositionFixture, SavesOnlyAfterTheFirstShowingAndOnEveryClosePath) {
  position.Save();
  EXPECT_TRUE(store.writes().empty());

  position.LoadAtFirstShowing();
  window.left = -300;
  window.height = 56;
  position.Save();  // the close button
  position.Save();  // the close request that follows
  const std::vector<FakeSettingsStore::Write> once{
      {"position", "Left", "-300"}, {"position", "Top", "290"}, {"position", "Width", "119"},
      {"position", "Height", "56"},  {"position", "Dpi", "96"}};
  std::vector<FakeSettingsStore::Write> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(store.writes(), twice);
}

TEST(LengthFromStore, TakesTheDesignLengthOfAnotherScaleAtThisOneAndKeepsAnyOther) {
  struct Case {
    int stored, dpi, expected;
  };
  const Case cases[] = {
      {119, 96, 119},  {56, 96, 56},                   // written at 100 %, read at 100 %: as today
      {179, 96, 119},  {84, 96, 56},  {318, 96, 212},  // written at 150 %
      {119, 144, 179}, {220, 144, 330},                // written at 100 %, read at 150 %
      {238, 120, 149},                                 // 200 % to 125 %
      {149, 168, 208},                                 // 125 % to 175 %
      {131, 106, 131},                                 // at 110 % the window's own width
      {119, 106, 131},
      {150, 96, 150},  {150, 144, 150},                // no design length at a common scale: kept
      {-5, 144, -5},   {0, 96, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " read at " + std::to_string(c.dpi));
    EXPECT_EQ(LengthFromStore(c.stored, c.dpi, kDesignLengths), c.expected);
  }
}

}  // namespace
}  // namespace tamrik
