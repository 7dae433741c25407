// The one look and timing of every tooltip of the window, and the two ways a tooltip is laid
// out: a short hint, or a text to read.
#pragma once

#include <string_view>

namespace tamrik {

struct HintSettings {
  static constexpr std::string_view kFontFace = "Tahoma";
  static constexpr int kFontPoints = 8;
  static constexpr unsigned kTextColour = 0x000000;
  static constexpr unsigned kBackgroundColour = 0xFFFFFF;
  static constexpr int kInitialDelayMs = 500;
  static constexpr int kShowTimeMs = 5000;
  static constexpr int kMaxWidth = -1;  // no wrapping
  static constexpr int kMargin = 0;
  // A text to read wraps at this width in design pixels (96 DPI): some 60 to 70 characters of
  // the tooltip's Tahoma, a line the eye follows without losing its place.
  static constexpr int kReadingWidth = 360;
  // ... and stays while the mouse rests on its control, up to this long (a tooltip control
  // takes at most 32767 ms).
  static constexpr int kReadingTimeMs = 30000;
};

// A short hint (a button's name, a status in a word or two) stands on one line and hides after
// the short time. A text to read (a failed run's reason and what to do about it, the notes
// under a status) wraps at a readable width and stays long enough to be read.
enum class HintLook { kShort, kReading };

struct HintLayout {
  int max_width;  // in pixels; -1: no limit, one line per line of the text
  int show_ms;    // how long the tooltip stays while the mouse rests on its control
  bool operator==(const HintLayout&) const = default;
};

// The layout of a look at a display scale: the reading width grows with the scale, as the
// font does, so a line holds as many characters at every scale.
HintLayout HintLayoutFor(HintLook look, int dpi);

}  // namespace tamrik
