/*
 * Checks DecodeGif in three ways: fixture files against reference frames, hand-made streams
 * against exact pictures, and damaged streams for what survives. GifWriter appends blocks in the
 * order of its calls, so a control extension has to come before its image, and Build adds the
 * trailer. The pixel data passes through LiteralCodes and PackCodes, or straight from a list of
 * codes when a test needs a corrupt one. The rule behind many cases is that an unusable header,
 * screen or global table gives no animation, while later damage keeps the frames read so far.
 * Expected frames are whole screens of 0xRRGGBB pixels, not the single rectangles.
 */
#include "ui/gif_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kDataDir = fs::path(TAMRIK_SOURCE_DIR) / "tests/unit/data/gif";
const fs::path kResourceDir = fs::path(TAMRIK_SOURCE_DIR) / "resources";

// A file that cannot be opened gives an empty result instead of an error, so callers check for
// emptiness or compare the size.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<GifAnimation> Decode(const Bytes& bytes, std::uint32_t background = 0xFFFFFF) {
  return DecodeGif(std::span<const std::uint8_t>(bytes.data(), bytes.size()), background);
}

// ---------------------------------------------------------------------------------------------
// A small writer of GIF streams for the hand-made cases. Images are LZW-coded with literal codes
// only (a clear code before the table would grow the code size), so the n-th code is the n-th pixel;
// ImageRaw writes any code sequence, corrupt ones included.

struct Code {
  int value;
  // The width is given for each code, so a test can follow the decoder when its code size grows,
  // as {15, 4} does after a run of 3-bit codes.
  int bits;
};

// Packs codes with the lowest bit first, as GIF asks. The codes 4, 1 and 2 at three bits each make
// 4 + (1 << 3) + (2 << 6) = 140, so the first byte is 0x8C and one bit is carried into the next
// byte.
Bytes PackCodes(const std::vector<Code>& codes) {
  Bytes out;
  std::uint32_t acc = 0;
  int n = 0;
  for (const Code& c : codes) {
    acc |= static_cast<std::uint32_t>(c.value) << n;
    n += c.bits;
    while (n >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      n -= 8;
    }
  }
  // The last byte is filled up with zero bits. A list whose codes have no bits gives no bytes at
  // all.
  if (n > 0) out.push_back(static_cast<std::uint8_t>(acc));
  return out;
}

// Writes each index as its own code and keeps the code size fixed by clearing the table in time.
// With a minimum code size of 2, clear is 4, end is 5 and codes take 3 bits, so the indices 1 2 3
// 1 become 4 1 2 4 3 1 5. The minimum code size has to be at least 2, and each index has to be
// below the clear code.
std::vector<Code> LiteralCodes(const std::vector<int>& indices, int min_code_size, bool end_code = true) {
  const int clear = 1 << min_code_size;
  const int bits = min_code_size + 1;
  std::vector<Code> codes{{clear, bits}};
  int since_clear = 0;
  for (int index : indices) {
    // After a clear the first code adds no table entry and each later one adds one, so clear - 1
    // codes would fill the table and widen the next code. Stopping one code earlier keeps the
    // width valid.
    if (since_clear == clear - 2) {
      codes.push_back({clear, bits});
      since_clear = 0;
    }
    codes.push_back({index, bits});
    ++since_clear;
  }
  // Left out when a test wants the data to run out without an end code.
  if (end_code) codes.push_back({clear + 1, bits});
  return codes;
}

struct ImageOptions {
  std::vector<std::uint32_t> local_table;  // empty: none
  bool interlaced = false;
  // Two bits cover the indices 0 to 3, which is what the four-colour table needs.
  int min_code_size = 2;
  // From 1 to 255: the length is written as a single byte, and a length of zero is the mark that
  // ends the data.
  std::size_t sub_block = 255;
};

class GifWriter {
 public:
  // Writes the 13 bytes of signature and logical screen, then the global table. The cut lengths
  // and byte offsets in the tests below count on this layout.
  GifWriter(int width, int height, const std::vector<std::uint32_t>& global_table, int background_index = 0) {
    Append("GIF89a");
    U16(width);
    U16(height);
    const int bits = TableBits(global_table.size());
    // The top bit says that a table follows and the low bits hold its size code. Without colours
    // the byte is 0 and no table is written.
    out_.push_back(global_table.empty() ? 0 : static_cast<std::uint8_t>(0x80 | bits));
    out_.push_back(static_cast<std::uint8_t>(background_index));
    out_.push_back(0);
    Table(global_table, bits);
  }

  // A negative `transparent` means no transparent index, so index 0 can still be chosen as one.
  // The delay is in hundredths of a second.
  GifWriter& Gce(int disposal, int delay_cs, int transparent = -1) {
    out_.insert(out_.end(), {0x21, 0xF9, 4});
    // The disposal starts at bit 2 and the transparency flag is bit 0: disposal 3 with a
    // transparent index gives 3 * 4 + 1 = 13.
    out_.push_back(static_cast<std::uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0)));
    U16(delay_cs);
    out_.push_back(static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0));
    out_.push_back(0);
    return *this;
  }

  // `indices` are given in row order; an interlaced image is written in pass order.
  GifWriter& Image(int left, int top, int w, int h, const std::vector<int>& indices, const ImageOptions& opt = {}) {
    std::vector<int> stream = indices;
    if (opt.interlaced) {
      stream.clear();
      // Each pair is the first row and the step of a pass. Five rows are written in the order 0,
      // 4, 2, 1, 3; passes that start below the image add nothing.
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < h; y += step) {
          stream.insert(stream.end(), indices.begin() + y * w, indices.begin() + (y + 1) * w);
        }
      }
    }
    return ImageRaw(left, top, w, h, opt.min_code_size, LiteralCodes(stream, opt.min_code_size), opt);
  }

  // Takes the codes as they are, without checking them against the rectangle or the code size. The
  // separate min_code_size is the one written; the field in `opt` is not used here.
  GifWriter& ImageRaw(int left, int top, int w, int h, int min_code_size, const std::vector<Code>& codes,
                      const ImageOptions& opt = {}) {
    out_.push_back(0x2C);
    U16(left);
    U16(top);
    U16(w);
    U16(h);
    const int bits = TableBits(opt.local_table.size());
    // Bit 7 announces a local table and bit 6 an interlaced image. ImageRaw sets the interlace
    // flag but does not reorder rows; Image has done that before calling it.
    out_.push_back(static_cast<std::uint8_t>((opt.local_table.empty() ? 0 : 0x80 | bits) |
                                             (opt.interlaced ? 0x40 : 0)));
    Table(opt.local_table, bits);
    out_.push_back(static_cast<std::uint8_t>(min_code_size));
    const Bytes data = PackCodes(codes);
    // Cuts the packed bytes into blocks with a length byte in front. A code may lie across two
    // blocks, since the cut takes no notice of codes.
    for (std::size_t i = 0; i < data.size(); i += opt.sub_block) {
      const std::size_t n = std::min(opt.sub_block, data.size() - i);
      out_.push_back(static_cast<std::uint8_t>(n));
      out_.insert(out_.end(), data.begin() + i, data.begin() + i + n);
    }
    // The zero length ends the image data, also when there was none.
    out_.push_back(0);
    return *this;
  }

  // Inserts bytes unchecked, for extensions and stray blocks that the other methods do not write.
  GifWriter& Raw(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  Bytes Build() const {
    // Works on a copy, so the writer itself stays without a trailer and can still be extended.
    Bytes b = out_;
    b.push_back(0x3B);
    return b;
  }
  // Without the trailer, as a file cut short would be.
  const Bytes& Unfinished() const { return out_; }

 private:
  // Finds the smallest size code whose table of 2 << bits entries holds n colours: 2 colours give
  // 0, 3 or 4 give 1, and 5 give 2.
  static int TableBits(std::size_t n) {
    int bits = 0;
    while ((2u << bits) < n) ++bits;
    return bits;
  }
  void Table(const std::vector<std::uint32_t>& colors, int bits) {
    if (colors.empty()) return;
    // The format knows only powers of two, so a shorter list is filled up with black: three
    // colours are written as four entries.
    for (std::size_t i = 0; i < (2u << bits); ++i) {
      const std::uint32_t c = i < colors.size() ? colors[i] : 0;
      out_.insert(out_.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c)});
    }
  }
  void Append(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
  // Low byte first: 60000, which is 0xEA60, is written as 0x60 0xEA. Higher bits are dropped, so
  // 65535 is the largest value that survives.
  void U16(int v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
  }

  Bytes out_;
};

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;
const std::vector<std::uint32_t> kFour = {kRed, kGreen, kBlue, kGrey};
constexpr std::uint32_t kBack = 0x123456;  // a background no table holds

std::vector<int> Fill(int n, int index) { return std::vector<int>(n, index); }

std::vector<std::uint32_t> Solid(int n, std::uint32_t color) { return std::vector<std::uint32_t>(n, color); }

// ---------------------------------------------------------------------------------------------
// Cross-check against ImageMagick's coalesced frames (references made by data/gif/make_references.sh).

struct FrameFacts {
  int width, height, delay_cs;
};

// Reads three numbers for each frame and stops at the first thing that is not a number. A missing
// file gives an empty list, which the comparison reports as a missing reference.
std::vector<FrameFacts> ReadFrameFacts(const fs::path& path) {
  std::vector<FrameFacts> facts;
  std::ifstream in(path);
  FrameFacts f{};
  while (in >> f.width >> f.height >> f.delay_cs) facts.push_back(f);
  return facts;
}

// Compares a decoded animation with a reference; returns "" when equal, else the first difference.
std::string CompareWithReference(const GifAnimation& anim, const fs::path& stem, const char* background) {
  const std::vector<FrameFacts> facts = ReadFrameFacts(stem.string() + ".frames");
  // Holds the frames one after another, three bytes to a pixel and no header. There is one such
  // file for each background, while the .frames file is shared.
  const Bytes rgb = ReadFile(stem.string() + "." + background + ".rgb");
  if (facts.empty()) return "no reference " + stem.string() + ".frames (run make_references.sh)";
  std::ostringstream diff;
  if (static_cast<int>(anim.frames.size()) != static_cast<int>(facts.size())) {
    diff << "frames: decoded " << anim.frames.size() << ", reference " << facts.size();
    return diff.str();
  }
  const std::size_t frame_bytes = static_cast<std::size_t>(anim.width) * anim.height * 3;
  // The pixel loop indexes rgb without further checks, so the size is settled first. A 50x50 frame
  // takes 7500 bytes, so frame 2 starts at byte 15000.
  if (rgb.size() != frame_bytes * facts.size()) return "reference size does not match " + stem.string();
  for (std::size_t k = 0; k < facts.size(); ++k) {
    if (facts[k].width != anim.width || facts[k].height != anim.height) return "logical screen size differs";
    // The file counts hundredths of a second and the decoder gives milliseconds, hence the factor
    // of 10.
    if (anim.frames[k].delay_ms != static_cast<std::uint32_t>(facts[k].delay_cs) * 10) {
      diff << "frame " << k << " delay " << anim.frames[k].delay_ms << " ms, reference " << facts[k].delay_cs << " cs";
      return diff.str();
    }
    for (int i = 0; i < anim.width * anim.height; ++i) {
      const std::uint8_t* p = &rgb[k * frame_bytes + static_cast<std::size_t>(i) * 3];
      const std::uint32_t want = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
      if (anim.frames[k].pixels[i] != want) {
        // std::hex comes after the frame number and the coordinates, so those print as decimal and
        // just the two colours as hex.
        diff << "frame " << k << " pixel (" << i % anim.width << ", " << i / anim.width << "): decoded " << std::hex
             << anim.frames[k].pixels[i] << ", reference " << want;
        return diff.str();
      }
    }
  }
  return "";
}

// The parameter is the name shared by a fixture and its references, without an extension.
class GifCrossCheck : public testing::TestWithParam<const char*> {};

TEST_P(GifCrossCheck, MatchesImageMagickOverTwoBackgrounds) {
  const Bytes file = ReadFile(kDataDir / (std::string(GetParam()) + ".gif"));
  ASSERT_FALSE(file.empty());
  // Over white alone, a pixel wrongly left transparent would look like a white one; the second
  // background tells them apart.
  for (auto [background, name] : {std::pair{0xFFFFFFu, "ffffff"}, {0x204080u, "204080"}}) {
    const auto anim = Decode(file, background);
    ASSERT_TRUE(anim);
    EXPECT_EQ(CompareWithReference(*anim, kDataDir / GetParam(), name), "") << "background " << name;
  }
}

// Each fixture aims at one part of the composition; see data/gif/make_fixtures.py.
INSTANTIATE_TEST_SUITE_P(Fixtures, GifCrossCheck,
                         testing::Values("dispose_keep", "dispose_background", "dispose_previous", "local_only",
                                         "local_override", "interlaced", "clipped", "lzw_table", "im_optimize",
                                         "im_optimize_plus"));

// The program's five status pictures: the facts the status indicator relies on, and the same cross-check.
TEST(GifStreamResources, AreFiftyByFiftyAndOnlyTheFlashingOneAnimates) {
  for (int n = 0; n < 5; ++n) {
    const fs::path path = kResourceDir / ("stream" + std::to_string(n) + ".gif");
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(fs::exists(path)) << "the committed status pictures are resources/stream0.gif .. stream4.gif";
    const auto anim = Decode(ReadFile(path));
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->width, 50);
    EXPECT_EQ(anim->height, 50);
    // The picture with number 2 is the one that moves: five frames of 200 ms, one second for a
    // round.
    if (n == 2) {
      ASSERT_EQ(anim->frames.size(), 5u);
      for (const GifFrame& f : anim->frames) EXPECT_EQ(f.delay_ms, 200u);
    } else {
      EXPECT_EQ(anim->frames.size(), 1u);
    }
    EXPECT_EQ(CompareWithReference(*anim, kDataDir / ("stream" + std::to_string(n)), "ffffff"), "")
        << "stale? rerun tests/unit/data/gif/make_references.sh after the artwork changes";
  }
}

// ---------------------------------------------------------------------------------------------
// Header and logical screen.

TEST(GifHeader, UnusableHeadersGiveNothing) {
  const Bytes good = GifWriter(2, 2, kFour).Build();
  // Changes one byte of a good file, so each case fails for a single reason. Byte 4 is the second
  // version digit, bytes 6 and 7 are the width and bytes 8 and 9 the height, low byte first.
  auto with = [&](std::size_t at, std::uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"not a GIF", with(0, 'P')},
      {"unknown version", with(4, '8')},
      {"zero width", with(6, 0)},
      {"zero height", with(8, 0)},
      {"wider than 4096", with(7, 0x10)},  // 2 + 4096
      {"logical screen cut short", Bytes(good.begin(), good.begin() + 12)},
      {"global colour table cut short", Bytes(good.begin(), good.begin() + 13 + 11)},
  };
  // The two cut files are one byte short each: 12 of the 13 header bytes, and 11 of the 12 table
  // bytes.
  for (const auto& c : cases) EXPECT_FALSE(Decode(c.file)) << c.what;
}

TEST(GifHeader, AUsableScreenWithoutImagesHasNoFrames) {
  // 4096 is the largest side still accepted, tried once as width and once as height. The second
  // file has neither a colour table nor a trailer and is usable all the same.
  for (const Bytes& file : {GifWriter(4096, 3, kFour).Build(), GifWriter(3, 4096, {}).Unfinished()}) {
    const auto anim = Decode(file);
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->width * anim->height, 3 * 4096);
    EXPECT_TRUE(anim->frames.empty());
  }
  Bytes gif87 = GifWriter(1, 1, kFour).Image(0, 0, 1, 1, {2}).Build();
  // Turns GIF89a into GIF87a, the other version that is accepted.
  gif87[4] = '7';
  const auto anim = Decode(gif87);
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 1u);
  EXPECT_EQ(anim->frames[0].pixels, Solid(1, kBlue));
}

// ---------------------------------------------------------------------------------------------
// Composition rules, with exact expected pictures.

TEST(GifCompose, UncoveredScreenAndTransparencyShowTheCallersBackgroundNotTheFileOne) {
  // background index 1 (green) is ignored: what no frame covered is the caller's background.
  const Bytes file = GifWriter(3, 1, kFour, /*background_index=*/1)
                         .Gce(1, 0, /*transparent=*/3)
                         .Image(0, 0, 2, 1, {0, 3})
                         .Build();
  const auto anim = Decode(file, 0xAB123456);  // the unused top byte is dropped
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 1u);
  // The first pixel has index 0, red. The second is drawn with the transparent index and the third
  // lies outside the image, and both show the background passed in.
  EXPECT_EQ(anim->frames[0].pixels, (std::vector<std::uint32_t>{kRed, kBack, kBack}));
}

TEST(GifCompose, ControlExtensionAppliesToTheNextImageOnly) {
  const Bytes file = GifWriter(2, 1, kFour)
                         .Gce(1, 7, 0)
                         .Gce(3, 30, 3)  // the later of two extensions is the one in force
                         .Image(0, 0, 2, 1, {0, 3})
                         .Image(1, 0, 1, 1, {3})  // no extension: opaque, no delay, left in place
                         .Image(0, 0, 1, 1, {2})
                         .Build();
  const auto anim = Decode(file, kBack);
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 3u);
  EXPECT_EQ(anim->frames[0].delay_ms, 300u);
  // Had the first extension stayed in force, index 0 would be transparent and the red pixel
  // missing.
  EXPECT_EQ(anim->frames[0].pixels, (std::vector<std::uint32_t>{kRed, kBack}));
  EXPECT_EQ(anim->frames[1].delay_ms, 0u);
  // Frame 0 had disposal 3, so its red is taken back before this frame. Index 3 is opaque here,
  // which shows that the extension was used up by the image before.
  EXPECT_EQ(anim->frames[1].pixels, (std::vector<std::uint32_t>{kBack, kGrey}));
  EXPECT_EQ(anim->frames[2].pixels, (std::vector<std::uint32_t>{kBlue, kGrey}));
}

TEST(GifCompose, OtherExtensionsAreSkippedWhateverTheirSubBlocks) {
  const Bytes file = GifWriter(2, 1, kFour)
                         .Raw({0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0})  // comment in two sub-blocks
                         .Raw({0x21, 0xFE, 0})                                 // empty comment
                         .Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0})
                         .Gce(1, 20)
                         .Image(0, 0, 2, 1, {1, 2})
                         .Raw({0x21, 0x99, 1, 0x2C, 0})  // unknown label, a separator byte inside its data
                         .Image(0, 0, 1, 1, {3})
                         .Build();
  const auto anim = Decode(file);
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 2u);
  EXPECT_EQ(anim->frames[0].delay_ms, 200u);
  // The decoder has to step over extensions by their length bytes. The 0x2C inside the unknown one
  // would otherwise pass for an image separator, and the grey pixel would not land on the left of
  // the first picture.
  EXPECT_EQ(anim->frames[1].pixels, (std::vector<std::uint32_t>{kGrey, kBlue}));
}

TEST(GifCompose, DisposalMethodsDecideWhatTheNextFrameIsDrawnOver) {
  // A red 2x1 screen, then a green frame on the left pixel with the disposal under test, then a blue
  // frame on the right pixel: its picture shows what the disposal left on the left pixel.
  // 4..7 have no meaning in the format: left in place.
  const struct {
    int disposal;
    std::uint32_t left_after;
  } cases[] = {{0, kGreen}, {1, kGreen}, {2, kBack}, {3, kRed}, {4, kGreen}, {6, kGreen}, {7, kGreen}};
  for (const auto& c : cases) {
    const Bytes file = GifWriter(2, 1, kFour)
                           .Image(0, 0, 2, 1, {0, 0})
                           .Gce(c.disposal, 0)
                           .Image(0, 0, 1, 1, {1})
                           .Image(1, 0, 1, 1, {2})
                           .Build();
    const auto anim = Decode(file, kBack);
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frames.size(), 3u);
    // Disposal acts after a frame has been shown, so this picture is the same for every method.
    EXPECT_EQ(anim->frames[1].pixels, (std::vector<std::uint32_t>{kGreen, kRed})) << c.disposal;
    // Method 2 leaves the background and not the red below, while method 3 brings the red back.
    EXPECT_EQ(anim->frames[2].pixels, (std::vector<std::uint32_t>{c.left_after, kBlue})) << c.disposal;
  }
}

TEST(GifCompose, DisposingOfTheFirstFrameRevealsTheBackground) {
  // The two methods get there differently: 2 clears the rectangle, and 3 restores what was there
  // before the frame, which was nothing but background.
  for (int disposal : {2, 3}) {
    const Bytes file =
        GifWriter(2, 1, kFour).Gce(disposal, 0).Image(0, 0, 2, 1, {0, 1}).Image(1, 0, 1, 1, {2}).Build();
    const auto anim = Decode(file, kBack);
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frames.size(), 2u);
    EXPECT_EQ(anim->frames[1].pixels, (std::vector<std::uint32_t>{kBack, kBlue})) << disposal;
  }
}

TEST(GifCompose, IndicesWithoutAColourAreBlack) {
  // Index 3 lies past a two-entry table; the second file has no colour table at all.
  const Bytes short_table = GifWriter(2, 1, {kRed, kGreen}).Image(0, 0, 2, 1, {1, 3}).Build();
  const Bytes no_table = GifWriter(2, 1, {}).Image(0, 0, 2, 1, {1, 2}).Build();
  const auto a = Decode(short_table), b = Decode(no_table);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->frames.size(), 1u);
  ASSERT_EQ(b->frames.size(), 1u);
  // Index 1 still finds green in the short table; index 3 can be coded because the code size
  // allows four values, but it has no entry.
  EXPECT_EQ(a->frames[0].pixels, (std::vector<std::uint32_t>{kGreen, 0}));
  EXPECT_EQ(b->frames[0].pixels, (std::vector<std::uint32_t>{0, 0}));
}

TEST(GifCompose, InterlacedRowsLandInPlaceForEveryHeight) {
  // Heights 1..17 cover every combination of empty and partly filled passes.
  for (int h = 1; h <= 17; ++h) {
    std::vector<int> indices;
    std::vector<std::uint32_t> want;
    for (int y = 0; y < h; ++y) {
      indices.push_back(y % 4);
      want.push_back(kFour[y % 4]);
    }
    ImageOptions interlaced;
    interlaced.interlaced = true;
    // Image writes the rows in pass order and the decoder has to undo it. At height 5 the stream
    // carries rows 0, 4, 2, 1, 3, and the picture must come back as 0, 1, 2, 3, 4.
    const auto anim = Decode(GifWriter(1, h, kFour).Image(0, 0, 1, h, indices, interlaced).Build());
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frames.size(), 1u);
    EXPECT_EQ(anim->frames[0].pixels, want) << "height " << h;
  }
}

TEST(GifCompose, RectanglesOutsideTheScreenAreClippedWithoutWrapping) {
  // A 6x2 frame at (1, 0) on a 3x3 screen, then a frame far outside it.
  const Bytes file = GifWriter(3, 3, kFour)
                         .Image(0, 0, 3, 3, Fill(9, 3))
                         .Image(1, 1, 6, 2, {0, 1, 2, 0, 1, 2, 2, 1, 0, 2, 1, 0})
                         .Image(60000, 60000, 2, 2, Fill(4, 0))
                         .Build();
  const auto anim = Decode(file);
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 3u);
  // The second image sits at (1, 1), so two of its six columns are on the screen. Row 1 shows
  // indices 0 1 and row 2 shows 2 1; the other four codes of each row are read but not drawn. The
  // far frame changes no pixel, yet it counts as a frame.
  const std::vector<std::uint32_t> want = {kGrey, kGrey, kGrey, kGrey, kRed, kGreen, kGrey, kBlue, kGreen};
  EXPECT_EQ(anim->frames[1].pixels, want);
  EXPECT_EQ(anim->frames[2].pixels, want);
}

// ---------------------------------------------------------------------------------------------
// LZW data.

TEST(GifLzw, SubBlockBoundariesAndSurplusDataDoNotMatter) {
  std::vector<int> indices;
  for (int i = 0; i < 40; ++i) indices.push_back((i * 7) % 4);
  const auto reference = Decode(GifWriter(8, 5, kFour).Image(0, 0, 8, 5, indices).Build());
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->frames.size(), 1u);

  // Codes are 3 bits wide, so with one-byte blocks many of them lie across a block boundary.
  for (std::size_t block : {1, 2, 7}) {
    ImageOptions opt;
    opt.sub_block = block;
    const auto anim = Decode(GifWriter(8, 5, kFour).Image(0, 0, 8, 5, indices, opt).Build());
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frames.size(), 1u);
    EXPECT_EQ(anim->frames[0].pixels, reference->frames[0].pixels) << "sub-blocks of " << block;
  }
  // More pixels than the image holds, and no end code: the surplus is dropped, the next image still read.
  std::vector<int> surplus = indices;
  // 70 codes for 40 pixels. The decoder has to skip to the end of the sub-blocks, or the leftover
  // data would be read as the next block.
  surplus.insert(surplus.end(), 30, 1);
  const auto anim = Decode(GifWriter(8, 5, kFour)
                               .ImageRaw(0, 0, 8, 5, 2, LiteralCodes(surplus, 2, /*end_code=*/false))
                               .Image(0, 0, 1, 1, {3})
                               .Build());
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 2u);
  EXPECT_EQ(anim->frames[0].pixels, reference->frames[0].pixels);
}

TEST(GifLzw, AnEarlyEndCodeLeavesTheRestOfTheRectangleAsItWas) {
  // clear 1 2 end, then codes the decoder must not read.
  const std::vector<Code> codes = {{4, 3}, {1, 3}, {2, 3}, {5, 3}, {0, 3}, {0, 3}};
  const auto anim = Decode(GifWriter(2, 2, kFour).Image(0, 0, 2, 2, Fill(4, 3)).ImageRaw(0, 0, 2, 2, 2, codes).Build());
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 2u);
  // The codes 1 and 2 give the first two pixels; the zeros after the end code would show as red.
  // The other two pixels keep the grey of the first image.
  EXPECT_EQ(anim->frames[1].pixels, (std::vector<std::uint32_t>{kGreen, kBlue, kGrey, kGrey}));
}

TEST(GifLzw, ACodeBeyondTheTableStopsThatFrameOnly) {
  // min code size 2: clear = 4, end = 5. After "1 2 3" the table holds codes up to 7 and the code size is 4,
  // so 15 is corrupt. The pixels before it stay; the next image is still decoded.
  const std::vector<Code> corrupt = {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {15, 4}, {0, 4}, {5, 4}};
  // A first code that is not a root is corrupt as well.
  const std::vector<Code> corrupt_first = {{4, 3}, {6, 3}, {0, 3}, {5, 3}};
  // Code 2 adds table entry 6 and code 3 adds entry 7, so the next free entry is 8 and 15 cannot
  // exist yet. Right after a clear, 6 is not defined either, so the second corrupt image draws
  // nothing.
  const Bytes file = GifWriter(6, 1, kFour)
                         .Image(0, 0, 6, 1, Fill(6, 3))
                         .ImageRaw(0, 0, 6, 1, 2, corrupt)
                         .ImageRaw(3, 0, 3, 1, 2, corrupt_first)
                         .Image(5, 0, 1, 1, {1})
                         .Build();
  const auto anim = Decode(file);
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 4u);
  // Three pixels come from the codes 1 2 3 and the other three from the first image. The picture
  // of the second corrupt image is the same, but it still takes a place among the frames.
  const std::vector<std::uint32_t> want = {kGreen, kBlue, kGrey, kGrey, kGrey, kGrey};
  EXPECT_EQ(anim->frames[1].pixels, want);
  EXPECT_EQ(anim->frames[2].pixels, want);
  EXPECT_EQ(anim->frames[3].pixels, (std::vector<std::uint32_t>{kGreen, kBlue, kGrey, kGrey, kGrey, kGreen}));
}

TEST(GifLzw, AnInvalidMinimumCodeSizeEndsTheAnimation) {
  // Unlike a corrupt code, a bad code size adds no frame and stops the reading, so the valid image
  // after it is not seen. The single code has zero bits, which leaves the image without data
  // bytes.
  for (int size : {0, 1, 9, 12, 255}) {
    const Bytes file = GifWriter(1, 1, kFour)
                           .Image(0, 0, 1, 1, {1})
                           .ImageRaw(0, 0, 1, 1, size, {{0, 0}})
                           .Image(0, 0, 1, 1, {2})
                           .Build();
    const auto anim = Decode(file);
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frames.size(), 1u) << size;
    EXPECT_EQ(anim->frames[0].pixels, Solid(1, kGreen));
  }
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile files.

TEST(GifDamage, ACutFileKeepsTheFramesAndPixelsDecodedSoFar) {
  // Literal codes: every code is one pixel, so a longer prefix of the file never shows fewer pixels.
  std::vector<int> second;
  // The indices run 1 2 3 and leave out 0, so no pixel of the second image is red. A red pixel
  // therefore means one that has not been decoded yet.
  for (int i = 0; i < 48; ++i) second.push_back(1 + i % 3);
  const Bytes file = GifWriter(8, 6, kFour).Image(0, 0, 8, 6, Fill(48, 0)).Image(0, 0, 8, 6, second).Build();
  const auto full = Decode(file);
  ASSERT_TRUE(full);
  ASSERT_EQ(full->frames.size(), 2u);

  std::size_t last_decoded = 0;
  for (std::size_t len = 0; len <= file.size(); ++len) {
    const auto anim = Decode(Bytes(file.begin(), file.begin() + len));
    // Below 25 bytes the file has no complete colour table and gives no animation; from 25 on it
    // always gives one, if without frames at first.
    if (len < 13 + 12) {  // header, logical screen, colour table
      EXPECT_FALSE(anim) << len;
      continue;
    }
    ASSERT_TRUE(anim) << len;
    ASSERT_LE(anim->frames.size(), 2u);
    if (anim->frames.size() < 2) continue;
    EXPECT_EQ(anim->frames[0].pixels, full->frames[0].pixels) << len;
    // The second frame: its decoded pixels, then the first frame's red.
    const auto& px = anim->frames[1].pixels;
    std::size_t decoded = 0;
    while (decoded < px.size() && px[decoded] == full->frames[1].pixels[decoded]) ++decoded;
    for (std::size_t i = decoded; i < px.size(); ++i) ASSERT_EQ(px[i], kRed) << len << " pixel " << i;
    // One more byte may finish a code or not, but it must not take pixels away.
    EXPECT_GE(decoded, last_decoded) << len;
    last_decoded = decoded;
  }
  // Proves that the loop really reached the second frame and that the whole file gives all its 48
  // pixels.
  EXPECT_EQ(last_decoded, 48u);
}

TEST(GifDamage, EveryCutOfTheFixturesDecodesAPrefixOfTheFrames) {
  for (const char* name : {"dispose_previous", "interlaced", "lzw_table", "im_optimize_plus"}) {
    const Bytes file = ReadFile(kDataDir / (std::string(name) + ".gif"));
    const auto full = Decode(file);
    ASSERT_TRUE(full) << name;
    // Carried from one cut to the next, so that a longer prefix with fewer frames fails.
    std::size_t frames = 0;
    // Files below 2000 bytes get a stride of 1; one of 10000 bytes gets 6 and about 1670 cuts.
    const std::size_t stride = file.size() / 2000 + 1;  // every cut of the small files, a sample of the large one
    for (std::size_t len = 0; len < file.size(); len += stride) {
      const auto anim = Decode(Bytes(file.begin(), file.begin() + len));
      // Cuts that end before the screen and its table are complete give nothing to compare.
      if (!anim) continue;
      ASSERT_LE(anim->frames.size(), full->frames.size());
      ASSERT_GE(anim->frames.size(), frames) << name << " cut at " << len;
      frames = anim->frames.size();
      // All but the last frame are complete.
      for (std::size_t k = 0; k + 1 < frames; ++k) {
        ASSERT_EQ(anim->frames[k].pixels, full->frames[k].pixels) << name << " cut at " << len << " frame " << k;
      }
    }
    // A missing trailer alone must not cost a frame.
    const auto all_but_trailer = Decode(Bytes(file.begin(), file.end() - 1));
    ASSERT_TRUE(all_but_trailer);
    EXPECT_EQ(all_but_trailer->frames.size(), full->frames.size()) << name;
  }
}

TEST(GifDamage, AnUnknownBlockEndsTheAnimation) {
  // Here 0x99 stands where a block begins, so there is no length to skip it by. As the label of an
  // extension the same value is stepped over.
  const Bytes file = GifWriter(1, 1, kFour).Image(0, 0, 1, 1, {1}).Raw({0x99}).Image(0, 0, 1, 1, {2}).Build();
  const auto anim = Decode(file);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->frames.size(), 1u);
}

TEST(GifDamage, ComposedPixelsAndFramesStayUnderTheCaps) {
  // 4096x4096 is one cap's worth of pixels: only the first of three tiny frames is composed; 2048x2048 is a
  // quarter: four frames of six. A 1x1 screen meets the cap on the number of frames.
  const struct {
    int side;
    std::size_t images, frames;
  } cases[] = {{4096, 3, 1}, {2048, 6, 4}, {1, GifLimits::kMaxFrames + 3, GifLimits::kMaxFrames}};
  for (const auto& c : cases) {
    GifWriter w(c.side, c.side, kFour);
    // Every second image starts at x = 1. On the 1x1 screen it lies outside and draws nothing, but
    // it still uses up one of the allowed frames.
    for (std::size_t i = 0; i < c.images; ++i) w.Image(static_cast<int>(i % 2), 0, 1, 1, {1});
    const auto anim = Decode(w.Build());
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->frames.size(), c.frames) << c.side;
    EXPECT_LE(anim->frames.size() * c.side * c.side, GifLimits::kMaxTotalPixels);
  }
}

TEST(GifDamage, AHugeRectangleWithLittleDataEndsWithTheData) {
  // 65535x65535 pixels announced, a handful coded.
  const Bytes file = GifWriter(4, 2, kFour).Image(0, 0, 65535, 65535, {1, 2, 3, 1, 2, 3}).Build();
  // Over four billion pixels are announced, so the work has to follow the data and not the
  // rectangle. The six pixels all belong to the first row: four are on the screen, two are
  // clipped, and the second row keeps the white background.
  const auto anim = Decode(file);
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->frames.size(), 1u);
  EXPECT_EQ(anim->frames[0].pixels,
            (std::vector<std::uint32_t>{kGreen, kBlue, kGrey, kGreen, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
}

}  // namespace
}  // namespace tamrik
