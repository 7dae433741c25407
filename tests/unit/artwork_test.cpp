// The artwork generator reproduces the committed resources byte for byte, and the committed
// files have the formats the program's resource loaders rely on.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "artwork/program_pictures.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned Le16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return Le16(b, at) | static_cast<std::uint32_t>(Le16(b, at + 2)) << 16;
}

fs::path Committed(const std::string& name) { return fs::path(TAMRIK_SOURCE_DIR) / "resources" / name; }

// stream0 .. stream4: no changes, changed, flashing (the only animation), done, failed.
constexpr int kStatusPictures = 5;
constexpr int kFlashingPicture = 2;
std::string StatusFile(int i) { return "stream" + std::to_string(i) + ".gif"; }

// The file that holds BITMAPn's picture: each picture is stored once.
std::string BitmapFile(int n) { return "bitmap" + std::to_string(artwork::StoredButtonPicture(n)) + ".bmp"; }

std::vector<std::string> ArtworkFiles() {
  std::vector<std::string> names{"icon0.ico"};
  for (int i = 0; i <= 22; ++i) {
    if (artwork::StoredButtonPicture(i) == i) names.push_back(BitmapFile(i));
  }
  for (int i = 0; i < kStatusPictures; ++i) names.push_back(StatusFile(i));
  return names;
}

// The pixels of a 20 × 20 bitmap, 0xRRGGBB, rows from the bottom as stored.
std::vector<std::uint32_t> BitmapPixels(const Bytes& bmp) {
  std::vector<std::uint32_t> pixels;
  for (std::size_t at = Le32(bmp, 10); at + 4 <= bmp.size(); at += 4) {
    pixels.push_back(static_cast<std::uint32_t>(bmp[at + 2]) << 16 | bmp[at + 1] << 8 | bmp[at]);
  }
  return pixels;
}

TEST(ArtworkGenerator, WritesExactlyTheCommittedResources) {
  std::mt19937 random(std::random_device{}());
  fs::path folder;
  do {
    folder = fs::temp_directory_path() / ("tamrik_artwork_" + std::to_string(random()));
  } while (!fs::create_directory(folder));

  const std::string command = std::string("\"") + TAMRIK_BINARY_DIR "/artwork\" \"" + folder.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder)) written.insert(entry.path().filename().string());
  const std::vector<std::string> names = ArtworkFiles();
  EXPECT_EQ(written, std::set<std::string>(names.begin(), names.end()));
  for (const std::string& name : names) {
    const Bytes committed = ReadFile(Committed(name));
    ASSERT_FALSE(committed.empty()) << name;
    EXPECT_TRUE(ReadFile(folder / name) == committed) << name << " differs from resources/" << name;
  }
  fs::remove_all(folder);
}

TEST(ArtworkBitmaps, AreUncompressed32BitBottomUp20x20WithTheFourthByteZero) {
  for (int i = 0; i <= 22; ++i) {
    SCOPED_TRACE("bitmap" + std::to_string(i));
    const Bytes bmp = ReadFile(Committed(BitmapFile(i)));
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 10), 54u);  // pixels right after the headers
    EXPECT_EQ(Le32(bmp, 14), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(Le32(bmp, 18), 20u);  // width
    EXPECT_EQ(Le32(bmp, 22), 20u);  // height, positive: bottom-up
    EXPECT_EQ(Le16(bmp, 26), 1u);   // planes
    EXPECT_EQ(Le16(bmp, 28), 32u);  // bits per pixel
    EXPECT_EQ(Le32(bmp, 30), 0u);   // BI_RGB
    ASSERT_EQ(bmp.size(), 54u + 20 * 20 * 4);
    for (std::size_t at = 54 + 3; at < bmp.size(); at += 4) ASSERT_EQ(bmp[at], 0) << "byte " << at;
    EXPECT_EQ(BitmapPixels(bmp).front(), 0xFFFFFFu);  // white background
  }
}

// Each glyph is drawn in its state's colour over white: normal light grey, hover dark grey,
// pressed (and disabled) light blue. The close cross uses its colour alone; the others blend
// it with white along smoothed edges.
TEST(ArtworkBitmaps, DrawEachGlyphInItsStateColourOverWhite) {
  constexpr std::uint32_t kNormal = 0xC8C8C8;
  constexpr std::uint32_t kHover = 0x858585;
  constexpr std::uint32_t kPressed = 0x81D3F7;
  constexpr std::array<std::uint32_t, 23> kColours{
      kNormal, kHover, kPressed,            // close
      kNormal, kHover, kPressed, kPressed,  // parameters
      kNormal, kHover, kPressed,            // auto-flash
      kNormal, kHover, kPressed,            // manual flash
      kNormal, kHover, kPressed,            // show console
      kNormal, kHover, kPressed,            // hide console
      kNormal, kHover, kPressed, kPressed,  // refresh
  };
  for (int i = 0; i <= 22; ++i) {
    SCOPED_TRACE("bitmap" + std::to_string(i));
    const std::uint32_t colour = kColours[i];
    const std::vector<std::uint32_t> pixels =
        BitmapPixels(ReadFile(Committed(BitmapFile(i))));
    ASSERT_EQ(pixels.size(), 400u);
    const std::set<std::uint32_t> distinct(pixels.begin(), pixels.end());
    if (i <= 2) {
      EXPECT_EQ(distinct, (std::set<std::uint32_t>{colour, 0xFFFFFF}));
      continue;
    }
    EXPECT_TRUE(distinct.count(colour)) << "no pixel in the full colour";
    EXPECT_GT(distinct.size(), 3u) << "edges are not smoothed";
    // Every pixel is white * (1 - t) + colour * t for one t, give or take rounding.
    const auto channel = [](std::uint32_t c, int k) {
      return static_cast<double>((c >> (16 - 8 * k)) & 0xFF);
    };
    for (std::uint32_t p : distinct) {
      const double t = (255 - channel(p, 0)) / (255 - channel(colour, 0));
      for (int k = 1; k < 3; ++k) {
        EXPECT_NEAR(channel(p, k), 255 - t * (255 - channel(colour, k)), 2.5) << std::hex << p;
      }
    }
  }
}

// The disabled images are stored as the pressed ones; every other picture under its own number.
TEST(ArtworkBitmaps, EachPictureIsStoredOnceTheDisabledOnesAsThePressed) {
  for (int i = 0; i <= 22; ++i) {
    SCOPED_TRACE("bitmap" + std::to_string(i));
    EXPECT_EQ(artwork::StoredButtonPicture(i), i == 6 || i == 22 ? i - 1 : i);
  }
}

TEST(ArtworkIcon, HoldsFour32BitImagesFrom48To16) {
  const Bytes ico = ReadFile(Committed("icon0.ico"));
  ASSERT_GE(ico.size(), 6u + 4 * 16);
  EXPECT_EQ(Le16(ico, 0), 0u);
  EXPECT_EQ(Le16(ico, 2), 1u);  // icon
  ASSERT_EQ(Le16(ico, 4), 4u);
  constexpr std::array<unsigned, 4> kSizes{48, 32, 24, 16};
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], kSizes[i]);
    EXPECT_EQ(ico[entry + 1], kSizes[i]);
    EXPECT_EQ(Le16(ico, entry + 6), 32u);
    const std::uint32_t length = Le32(ico, entry + 8);
    const std::uint32_t offset = Le32(ico, entry + 12);
    ASSERT_LE(offset + length, ico.size());
    // A bitmap entry: colour rows and the AND mask, so the header counts twice the height.
    EXPECT_EQ(Le32(ico, offset), 40u);
    EXPECT_EQ(Le32(ico, offset + 4), kSizes[i]);
    EXPECT_EQ(Le32(ico, offset + 8), 2 * kSizes[i]);
    EXPECT_EQ(Le16(ico, offset + 14), 32u);
  }
}

// The blocks of a GIF89a file that the status indicator relies on.
struct GifFrameInfo {
  unsigned left, top, width, height;
  bool interlaced;
  bool has_control;
  unsigned disposal, delay;
  bool transparent;
};
struct GifInfo {
  unsigned width = 0, height = 0, packed = 0;
  int loop = -1;  // NETSCAPE2.0 loop count; -1 when absent
  std::vector<GifFrameInfo> frames;
  bool ends_with_trailer = false;
};

std::size_t SkipSubBlocks(const Bytes& gif, std::size_t at) {
  while (gif.at(at) != 0) at += gif.at(at) + 1u;
  return at + 1;
}

GifInfo ParseGif(const Bytes& gif) {
  GifInfo info;
  if (gif.size() < 13 || std::string(gif.begin(), gif.begin() + 6) != "GIF89a") return info;
  info.width = Le16(gif, 6);
  info.height = Le16(gif, 8);
  info.packed = gif[10];
  std::size_t at = 13 + ((info.packed & 0x80) ? 3u << ((info.packed & 7) + 1) : 0u);
  GifFrameInfo pending{};
  while (at < gif.size()) {
    const std::uint8_t block = gif[at];
    if (block == 0x3B) {
      info.ends_with_trailer = at + 1 == gif.size();
      break;
    }
    if (block == 0x21 && gif.at(at + 1) == 0xF9) {
      pending.has_control = true;
      pending.disposal = (gif.at(at + 3) >> 2) & 7;
      pending.transparent = gif.at(at + 3) & 1;
      pending.delay = Le16(gif, at + 4);
      at = SkipSubBlocks(gif, at + 2);
    } else if (block == 0x21 && gif.at(at + 1) == 0xFF) {
      if (std::string(gif.begin() + at + 3, gif.begin() + at + 14) == "NETSCAPE2.0")
        info.loop = Le16(gif, at + 16);
      at = SkipSubBlocks(gif, at + 2);
    } else if (block == 0x21) {
      at = SkipSubBlocks(gif, at + 2);
    } else if (block == 0x2C) {
      pending.left = Le16(gif, at + 1);
      pending.top = Le16(gif, at + 3);
      pending.width = Le16(gif, at + 5);
      pending.height = Le16(gif, at + 7);
      pending.interlaced = gif.at(at + 9) & 0x40;
      info.frames.push_back(pending);
      pending = {};
      at = SkipSubBlocks(gif, at + 11);  // after the LZW minimum code size
    } else {
      break;
    }
  }
  return info;
}

TEST(ArtworkAnimations, Are50x50WithA256ColourTableAndNoTransparency) {
  for (int i = 0; i < kStatusPictures; ++i) {
    SCOPED_TRACE(StatusFile(i));
    const GifInfo gif = ParseGif(ReadFile(Committed(StatusFile(i))));
    EXPECT_EQ(gif.width, 50u);
    EXPECT_EQ(gif.height, 50u);
    EXPECT_EQ(gif.packed & 0x87, 0x87u);  // a global table of 2^(7+1) entries
    EXPECT_TRUE(gif.ends_with_trailer);
    ASSERT_FALSE(gif.frames.empty());
    for (const GifFrameInfo& f : gif.frames) {
      EXPECT_FALSE(f.interlaced);
      EXPECT_FALSE(f.transparent);
    }
    if (i != kFlashingPicture) {
      ASSERT_EQ(gif.frames.size(), 1u);
      EXPECT_EQ(gif.frames[0].width, 50u);
      EXPECT_EQ(gif.frames[0].height, 50u);
    }
  }
}

TEST(ArtworkAnimations, EachStatusHasAPictureOfItsOwn) {
  std::set<Bytes> distinct;
  for (int i = 0; i < kStatusPictures; ++i) distinct.insert(ReadFile(Committed(StatusFile(i))));
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kStatusPictures));
}

TEST(ArtworkAnimations, LightningLoopsFiveFramesOf200MsLeftInPlace) {
  const GifInfo gif = ParseGif(ReadFile(Committed(StatusFile(kFlashingPicture))));
  EXPECT_EQ(gif.loop, 0);
  struct Rect {
    unsigned left, top, width, height;
  };
  constexpr std::array<Rect, 5> kRects{
      {{0, 0, 50, 50}, {3, 3, 32, 31}, {9, 3, 17, 24}, {3, 1, 31, 35}, {3, 1, 22, 27}}};
  ASSERT_EQ(gif.frames.size(), kRects.size());
  for (std::size_t k = 0; k < kRects.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k + 1));
    const GifFrameInfo& f = gif.frames[k];
    EXPECT_EQ(f.left, kRects[k].left);
    EXPECT_EQ(f.top, kRects[k].top);
    EXPECT_EQ(f.width, kRects[k].width);
    EXPECT_EQ(f.height, kRects[k].height);
    EXPECT_TRUE(f.has_control);
    EXPECT_EQ(f.delay, 20u);
    EXPECT_EQ(f.disposal, 1u);
  }
}

}  // namespace
}  // namespace tamrik
