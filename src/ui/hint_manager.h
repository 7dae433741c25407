// The one look and timing of every tooltip of the window.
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
};

}  // namespace tamrik
