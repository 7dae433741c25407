// Draws the program's icon, button bitmaps and status animations.
// Usage: artwork <output-folder>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files.h"
#include "artwork/glyphs.h"
#include "artwork/pictures.h"
#include "artwork/program_pictures.h"
#include "artwork/raster.h"

namespace tamrik::artwork {
namespace {

Image ButtonImage(int n) { return Image{kButtonSide, kButtonSide, ButtonPixels(n, kButtonSide)}; }

// EncodeIco keeps this order, so it is also the order of the entries in the icon's directory.
constexpr int kIconSizes[] = {48, 32, 24, 16};

Bytes IconFile() {
  std::vector<Image> images;
  for (int size : kIconSizes) images.push_back(Image{size, size, IconPixels(size)});
  return EncodeIco(images);
}

// The lightning: the first frame covers the whole picture, each later one only the
// rectangle where the bolt changes, left in place over the frames before it.
struct FrameRect {
  int left;
  int top;
  int width;
  int height;
};
// Entry k belongs to bolt frame k. StatusGif starts its composed picture from the whole of frame
// 0, so the first rectangle must stay the full square. A later rectangle that misses a change
// makes StatusGif fail.
constexpr std::array<FrameRect, kBoltFrames> kBoltFrameRects{{
    {0, 0, kStatusSide, kStatusSide},
    {3, 3, 32, 31},
    {9, 3, 17, 24},
    {3, 1, 31, 35},
    {3, 1, 22, 27},
}};
constexpr GifTiming kBoltTiming{.loop = true, .delay_cs = kBoltFrameCentiseconds, .disposal = 1};

using Picture = std::vector<std::uint32_t>;  // 0xRRGGBB, kStatusSide squared, row by row

std::string StatusFileName(int n) { return "stream" + std::to_string(n) + ".gif"; }

// Builds the GIF file of STREAMn; for an animation also plays it back the way a viewer
// composes it and checks that every step shows exactly its own picture (no bolt left behind).
bool StatusGif(int n, Bytes& file) {
  const StatusDrawing& entry = kStatusDrawings[static_cast<std::size_t>(n)];
  const std::string name = StatusFileName(n);
  const std::vector<Picture> pictures = StatusFrames(n, kStatusSide);
  // The file has a single colour table, so the palette is chosen from the pixels of all frames
  // together. That also lets indices of different frames be compared directly.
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
        // Positions refer to the full picture while the frame stores only its rectangle: the
        // second bolt frame starts at (3, 3) and holds 32 * 31 = 992 indices.
        frame.indices.push_back(indexed[k][y * kStatusSide + x]);
        shown[y * kStatusSide + x] = indexed[k][y * kStatusSide + x];
      }
    }
    // The whole square is compared, not just the rectangle, to catch a change that falls outside
    // it.
    for (int i = 0; i < kStatusSide * kStatusSide; ++i) {
      if (shown[i] != indexed[k][i]) {
        std::fprintf(stderr, "artwork: %s frame %zu differs at (%d, %d) once composed\n", name.c_str(), k + 1,
                     i % kStatusSide, i / kStatusSide);
        return false;
      }
    }
    frames.push_back(std::move(frame));
  }
  const std::uint8_t background = NearestIndex(palette, kStatusBackground);
  // The default timing has loop off, so a still drawing gets neither the loop extension nor a
  // control block.
  file = EncodeGif(kStatusSide, kStatusSide, palette, background, frames,
                   entry.lightning ? kBoltTiming : GifTiming{});
  return true;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so an error that appears only then is still seen by the
  // test below. A failed open ends there too.
  out.close();
  if (!out) {
    std::fprintf(stderr, "artwork: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

int Run(const std::filesystem::path& folder) {
  std::error_code error;
  // This form reports through error instead of throwing; a folder that could not be made shows up
  // as failed writes below.
  std::filesystem::create_directories(folder, error);
  bool ok = true;
  for (int n = 0; n < static_cast<int>(kButtonPictures.size()); ++n) {
    // A picture that is stored under another number gets no file of its own.
    if (StoredButtonPicture(n) != n) continue;
    // WriteFile stands to the left of ok, so the remaining files are still attempted after a
    // failure.
    ok = WriteFile(folder / ("bitmap" + std::to_string(n) + ".bmp"), EncodeBmp(ButtonImage(n))) && ok;
  }
  ok = WriteFile(folder / "icon0.ico", IconFile()) && ok;
  for (int n = 0; n < static_cast<int>(kStatusDrawings.size()); ++n) {
    Bytes gif;
    // A drawing that fails its playback check is not written, but the loop goes on to the next
    // one.
    ok = StatusGif(n, gif) && WriteFile(folder / StatusFileName(n), gif) && ok;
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
