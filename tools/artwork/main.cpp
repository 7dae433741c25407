// Draws the program's icon, button bitmaps and status animations.
// Usage: artwork <output-folder>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "files.h"
#include "glyphs.h"
#include "pictures.h"
#include "raster.h"

namespace tamrik::artwork {
namespace {

// The look of a button in each of its states.
constexpr std::uint32_t kNormalColour = 0xC8C8C8;
constexpr std::uint32_t kHoverColour = 0x858585;
constexpr std::uint32_t kPressedColour = 0x81D3F7;
constexpr std::uint32_t kButtonBackground = 0xFFFFFF;

struct ButtonBitmap {
  const char* file;
  Glyph glyph;
  std::uint32_t colour;
};

// The bitmaps in resource order: normal, hover, pressed and, where a button has one, the
// disabled image, which looks like the pressed one.
constexpr std::array kButtonBitmaps{
    ButtonBitmap{"bitmap0.bmp", Glyph::kCross, kNormalColour},
    ButtonBitmap{"bitmap1.bmp", Glyph::kCross, kHoverColour},
    ButtonBitmap{"bitmap2.bmp", Glyph::kCross, kPressedColour},
    ButtonBitmap{"bitmap3.bmp", Glyph::kGear, kNormalColour},
    ButtonBitmap{"bitmap4.bmp", Glyph::kGear, kHoverColour},
    ButtonBitmap{"bitmap5.bmp", Glyph::kGear, kPressedColour},
    ButtonBitmap{"bitmap6.bmp", Glyph::kGear, kPressedColour},
    ButtonBitmap{"bitmap7.bmp", Glyph::kLetterA, kNormalColour},
    ButtonBitmap{"bitmap8.bmp", Glyph::kLetterA, kHoverColour},
    ButtonBitmap{"bitmap9.bmp", Glyph::kLetterA, kPressedColour},
    ButtonBitmap{"bitmap10.bmp", Glyph::kLetterM, kNormalColour},
    ButtonBitmap{"bitmap11.bmp", Glyph::kLetterM, kHoverColour},
    ButtonBitmap{"bitmap12.bmp", Glyph::kLetterM, kPressedColour},
    ButtonBitmap{"bitmap13.bmp", Glyph::kConsole, kNormalColour},
    ButtonBitmap{"bitmap14.bmp", Glyph::kConsole, kHoverColour},
    ButtonBitmap{"bitmap15.bmp", Glyph::kConsole, kPressedColour},
    ButtonBitmap{"bitmap16.bmp", Glyph::kConsoleStruck, kNormalColour},
    ButtonBitmap{"bitmap17.bmp", Glyph::kConsoleStruck, kHoverColour},
    ButtonBitmap{"bitmap18.bmp", Glyph::kConsoleStruck, kPressedColour},
    ButtonBitmap{"bitmap19.bmp", Glyph::kRefresh, kNormalColour},
    ButtonBitmap{"bitmap20.bmp", Glyph::kRefresh, kHoverColour},
    ButtonBitmap{"bitmap21.bmp", Glyph::kRefresh, kPressedColour},
    ButtonBitmap{"bitmap22.bmp", Glyph::kRefresh, kPressedColour},
};

Image ButtonImage(const ButtonBitmap& entry) {
  const Mask mask = GlyphMask(entry.glyph);
  Canvas canvas(kButtonSide, kButtonSide);
  canvas.Paint(mask, FromRgb(entry.colour));
  Image image{kButtonSide, kButtonSide, {}};
  for (int y = 0; y < kButtonSide; ++y) {
    for (int x = 0; x < kButtonSide; ++x) image.argb.push_back(canvas.RgbOver(x, y, kButtonBackground));
  }
  return image;
}

constexpr int kIconSizes[] = {48, 32, 24, 16};

Bytes IconFile() {
  std::vector<Image> images;
  for (int size : kIconSizes) {
    const Canvas canvas = IconPicture(size);
    Image image{size, size, {}};
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) image.argb.push_back(canvas.Argb(x, y));
    }
    images.push_back(std::move(image));
  }
  return EncodeIco(images);
}

constexpr std::uint32_t kStatusBackground = 0xFFFFFF;

struct StatusFile {
  const char* file;
  ChipMark mark;
  bool lightning;
};

constexpr std::array kStatusFiles{
    StatusFile{"stream0.gif", ChipMark::kNone, false},
    StatusFile{"stream1.gif", ChipMark::kExclamation, false},
    StatusFile{"stream2.gif", ChipMark::kNone, true},
    StatusFile{"stream3.gif", ChipMark::kCheck, false},
    StatusFile{"stream4.gif", ChipMark::kCross, false},
};

// The lightning: the first frame covers the whole picture, each later one only the
// rectangle where the bolt changes, left in place over the frames before it.
struct FrameRect {
  int left;
  int top;
  int width;
  int height;
};
constexpr std::array<FrameRect, kBoltFrames> kBoltFrameRects{{
    {0, 0, kStatusSide, kStatusSide},
    {3, 3, 32, 31},
    {9, 3, 17, 24},
    {3, 1, 31, 35},
    {3, 1, 22, 27},
}};
constexpr GifTiming kBoltTiming{.loop = true, .delay_cs = 20, .disposal = 1};

using Picture = std::vector<std::uint32_t>;  // 0xRRGGBB, kStatusSide squared, row by row

Picture Flatten(const Canvas& canvas) {
  Picture picture;
  for (int y = 0; y < kStatusSide; ++y) {
    for (int x = 0; x < kStatusSide; ++x) picture.push_back(canvas.RgbOver(x, y, kStatusBackground));
  }
  return picture;
}

// Builds the GIF file; for an animation also plays it back the way a viewer composes it
// and checks that every step shows exactly its own picture (no bolt left behind).
bool StatusGif(const StatusFile& entry, Bytes& file) {
  std::vector<Picture> pictures;
  if (entry.lightning) {
    for (int k = 0; k < kBoltFrames; ++k) pictures.push_back(Flatten(StatusPicture(entry.mark, k)));
  } else {
    pictures.push_back(Flatten(StatusPicture(entry.mark, -1)));
  }
  std::vector<std::uint32_t> all;
  for (const Picture& p : pictures) all.insert(all.end(), p.begin(), p.end());
  const std::vector<std::uint32_t> palette = ChoosePalette(all);

  std::vector<std::vector<std::uint8_t>> indexed;
  for (const Picture& p : pictures) {
    std::vector<std::uint8_t> indices;
    for (std::uint32_t rgb : p) indices.push_back(NearestIndex(palette, rgb));
    indexed.push_back(std::move(indices));
  }

  std::vector<GifPicture> frames;
  std::vector<std::uint8_t> shown = indexed[0];
  for (std::size_t k = 0; k < indexed.size(); ++k) {
    const FrameRect r = entry.lightning ? kBoltFrameRects[k] : FrameRect{0, 0, kStatusSide, kStatusSide};
    GifPicture frame{r.left, r.top, r.width, r.height, {}};
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) {
        frame.indices.push_back(indexed[k][y * kStatusSide + x]);
        shown[y * kStatusSide + x] = indexed[k][y * kStatusSide + x];
      }
    }
    for (int i = 0; i < kStatusSide * kStatusSide; ++i) {
      if (shown[i] != indexed[k][i]) {
        std::fprintf(stderr, "artwork: %s frame %zu differs at (%d, %d) once composed\n", entry.file, k + 1,
                     i % kStatusSide, i / kStatusSide);
        return false;
      }
    }
    frames.push_back(std::move(frame));
  }
  const std::uint8_t background = NearestIndex(palette, kStatusBackground);
  file = EncodeGif(kStatusSide, kStatusSide, palette, background, frames,
                   entry.lightning ? kBoltTiming : GifTiming{});
  return true;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "artwork: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

int Run(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  bool ok = true;
  for (const ButtonBitmap& entry : kButtonBitmaps) {
    ok = WriteFile(folder / entry.file, EncodeBmp(ButtonImage(entry))) && ok;
  }
  ok = WriteFile(folder / "icon0.ico", IconFile()) && ok;
  for (const StatusFile& entry : kStatusFiles) {
    Bytes gif;
    ok = StatusGif(entry, gif) && WriteFile(folder / entry.file, gif) && ok;
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace tamrik::artwork

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artwork <output-folder>\n");
    return 2;
  }
  return tamrik::artwork::Run(argv[1]);
}
