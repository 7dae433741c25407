// Every picture the program shows, by its resource number: what is drawn and in which colour.
// The generator writes them at their 96-DPI sizes into resources/; the program draws them
// itself at any other display scale, from the same shapes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "artwork/glyphs.h"
#include "artwork/pictures.h"

namespace tamrik::artwork {

// The look of a button in each of its states.
struct ButtonColours {
  static constexpr std::uint32_t kNormal = 0xC8C8C8;
  static constexpr std::uint32_t kHover = 0x858585;
  static constexpr std::uint32_t kPressed = 0x81D3F7;
  static constexpr std::uint32_t kBackground = 0xFFFFFF;
};

struct ButtonPicture {
  Glyph glyph;
  std::uint32_t colour;
};

// BITMAP0 .. BITMAP22: normal, hover, pressed and, where a button has one, the disabled
// image, which looks like the pressed one.
inline constexpr std::array<ButtonPicture, 23> kButtonPictures{{
    {Glyph::kCross, ButtonColours::kNormal},
    {Glyph::kCross, ButtonColours::kHover},
    {Glyph::kCross, ButtonColours::kPressed},
    {Glyph::kGear, ButtonColours::kNormal},
    {Glyph::kGear, ButtonColours::kHover},
    {Glyph::kGear, ButtonColours::kPressed},
    {Glyph::kGear, ButtonColours::kPressed},
    {Glyph::kLetterA, ButtonColours::kNormal},
    {Glyph::kLetterA, ButtonColours::kHover},
    {Glyph::kLetterA, ButtonColours::kPressed},
    {Glyph::kLetterM, ButtonColours::kNormal},
    {Glyph::kLetterM, ButtonColours::kHover},
    {Glyph::kLetterM, ButtonColours::kPressed},
    {Glyph::kConsole, ButtonColours::kNormal},
    {Glyph::kConsole, ButtonColours::kHover},
    {Glyph::kConsole, ButtonColours::kPressed},
    {Glyph::kConsoleStruck, ButtonColours::kNormal},
    {Glyph::kConsoleStruck, ButtonColours::kHover},
    {Glyph::kConsoleStruck, ButtonColours::kPressed},
    {Glyph::kRefresh, ButtonColours::kNormal},
    {Glyph::kRefresh, ButtonColours::kHover},
    {Glyph::kRefresh, ButtonColours::kPressed},
    {Glyph::kRefresh, ButtonColours::kPressed},
}};

// The resource number under which BITMAPn's picture is stored: the first with the same glyph
// and colour. A disabled image looks like the pressed one, and each picture is stored once.
constexpr int StoredButtonPicture(int n) {
  for (int m = 0; m < n; ++m) {
    const auto& a = kButtonPictures[static_cast<std::size_t>(m)];
    const auto& b = kButtonPictures[static_cast<std::size_t>(n)];
    if (a.glyph == b.glyph && a.colour == b.colour) return m;
  }
  return n;
}

// BITMAPn on a square of `side` pixels: 0x00RRGGBB, rows from the top. Empty for a number
// that has no picture.
std::vector<std::uint32_t> ButtonPixels(int n, int side);
// BITMAPfirst .. first + count - 1 likewise, each glyph drawn once and coloured for each
// image that shows it (a button's images share their glyph).
std::vector<std::vector<std::uint32_t>> ButtonSetPixels(int first, int count, int side);

struct StatusDrawing {
  ChipMark mark;
  bool lightning;  // the five frames of the bolt; otherwise one still picture
};

// STREAM0 .. STREAM4: no changes, changed, flashing, done, failed.
inline constexpr std::array<StatusDrawing, 5> kStatusDrawings{{
    {ChipMark::kNone, false},
    {ChipMark::kExclamation, false},
    {ChipMark::kNone, true},
    {ChipMark::kCheck, false},
    {ChipMark::kCross, false},
}};
inline constexpr std::uint32_t kStatusBackground = 0xFFFFFF;
inline constexpr int kBoltFrameCentiseconds = 20;

// The frames of STREAMn on a square of `side` pixels, each the whole picture over white
// (0x00RRGGBB, rows from the top). Empty for a number that has no picture.
std::vector<std::vector<std::uint32_t>> StatusFrames(int n, int side);

// The icon at `size`, 0xAARRGGBB with straight alpha, rows from the top.
std::vector<std::uint32_t> IconPixels(int size);

}  // namespace tamrik::artwork
