// The main window's position and size in the section "position" of the settings file:
// loaded once, at the window's first showing, and saved when it closes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "settings/settings_store.h"

namespace tamrik {

// The window's outer rectangle, in screen pixels.
class WindowRectView {
 public:
  virtual ~WindowRectView() = default;
  virtual std::int32_t Left() const = 0;
  virtual std::int32_t Top() const = 0;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // The DPI the window is laid out for now.
  virtual int Dpi() const = 0;
  // Moved and resized in one step, the size taken at the scale of the screen the window is
  // on now: a move onto a screen of another scale then resizes it for that screen (the
  // system's WM_DPICHANGED), and that size stays.
  virtual void Place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
};

// A rectangle in screen pixels, right and bottom exclusive (64 bits: a stored edge plus a
// stored size may pass the 32-bit range).
struct ScreenRect {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

// One monitor: its whole area, and its work area (without the taskbar and docked bars).
struct Screen {
  ScreenRect bounds;
  ScreenRect work;
};

// The monitors attached now.
class ScreenAreas {
 public:
  virtual ~ScreenAreas() = default;
  virtual std::vector<Screen> Screens() const = 0;
};

struct ScreenPlacement {
  // The window has no caption and no taskbar button: a stored position counts as on a screen
  // when at least this much (at 96 DPI; scaled at others) of the background a press drags the
  // window by lies, in width and in height, on one monitor's work area (not behind its
  // taskbar). A stored position that lies off every screen (a monitor unplugged, the
  // resolution lowered) would leave the user only the settings file.
  static constexpr std::int32_t kMinOnScreenPx = 20;
};

struct ScreenPoint {
  std::int32_t left = 0, top = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Where the window must go to be reachable: nothing when `need` pixels of its drag area (the
// window right of `drag_left` from its left edge) lie on a work area in width and in height
// (it stays exactly where it is); otherwise the place that puts it whole into the work area
// of the nearest monitor (its top left corner, where the window is larger than the work
// area). Nothing when no monitor is known.
std::optional<ScreenPoint> PlaceOnScreen(const ScreenRect& window, std::span<const Screen> screens,
                                         std::int64_t drag_left, std::int64_t need);

// What the position store knows of the window's design (at 96 DPI).
struct WindowDesign {
  std::span<const int> lengths;  // its widths and heights
  std::int32_t drag_left = 0;    // where, from its left edge, the background a press drags it by begins
};

struct PositionKeys {
  std::string_view section = "position";
  // In the order of loading and saving.
  std::array<std::string_view, 4> keys{"Left", "Top", "Width", "Height"};
  // The DPI the size was written at, after the four: with it a size converts exactly.
  std::string_view dpi_key = "Dpi";
};
inline constexpr PositionKeys kPositionKeys{};

// A stored width or height of the window (the settings file keeps the window's place and size
// in the screen's own pixels) read at `dpi`. The window has no sizing border, so the tool only
// ever stores one of its design lengths at the scale it ran at: such a length from a session at
// another common scale (100 % to 300 % in steps of 25 %) is taken as the same design length at
// `dpi`, so the window is never cut or widened by a change of scale; any other length is kept.
int LengthFromStore(int stored, int dpi, std::span<const int> design_lengths);

class PositionStore {
 public:
  PositionStore(SettingsStore& store, WindowRectView& window, const ScreenAreas& screens, WindowDesign design)
      : store_(store), window_(window), screens_(screens), design_(design) {}

  // At the window's first showing: reads left, top, width, height and the DPI they were
  // written at, in this order; a size stored at another DPI becomes the window's size at its
  // own (the design's length there when it is one; otherwise in proportion; with no DPI
  // stored, LengthFromStore). Applies them in one step, each only when stored (a missing key
  // leaves the window's current value), and only when one differs from the window's; then,
  // its size final, a window that lies off every work area is moved whole onto the nearest
  // (PlaceOnScreen).
  // Marks the window as shown. Later calls do nothing.
  void LoadAtFirstShowing();
  // On close (both close paths call it): writes left, top, width, height and the window's DPI
  // in this order, but only once the window has been shown.
  void Save();
  bool shown() const { return shown_; }

 private:
  SettingsStore& store_;
  WindowRectView& window_;
  const ScreenAreas& screens_;
  WindowDesign design_;
  bool shown_ = false;
};

}  // namespace tamrik
