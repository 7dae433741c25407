#include "ui/gif_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace tamrik {
namespace {

// Constants of the GIF format.
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kInterlaceFlag = 0x40;
constexpr std::uint8_t kTransparentFlag = 0x01;
constexpr int kMinLzwCodeSize = 2;
constexpr int kMaxLzwCodeSize = 8;
constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;  // 4096 table entries
constexpr int kDisposeNone = 0;
constexpr int kDisposeKeep = 1;
constexpr int kDisposeBackground = 2;
constexpr int kDisposePrevious = 3;

using Palette = std::array<std::uint32_t, 256>;

// Bounded cursor over the file: every read checks the remaining size.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  bool Byte(std::uint8_t& out) {
    if (pos_ >= data_.size()) return false;
    out = data_[pos_++];
    return true;
  }
  bool U16(std::uint16_t& out) {
    if (data_.size() - pos_ < 2) return false;
    out = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool Bytes(std::size_t n, std::span<const std::uint8_t>& out) {
    if (data_.size() - pos_ < n) return false;
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    if (data_.size() - pos_ < n) return false;
    pos_ += n;
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Skips data sub-blocks up to and including the zero-length terminator. False when the file ends first.
bool SkipSubBlocks(Reader& r) {
  for (;;) {
    std::uint8_t size = 0;
    if (!r.Byte(size)) return false;
    if (size == 0) return true;
    if (!r.Skip(size)) return false;
  }
}

// Reads a colour table of `entries` RGB triplets into `palette`; entries past it stay black.
bool ReadColorTable(Reader& r, int entries, Palette& palette) {
  palette.fill(0);
  std::span<const std::uint8_t> bytes;
  if (!r.Bytes(static_cast<std::size_t>(entries) * 3, bytes)) return false;
  for (int i = 0; i < entries; ++i) {
    palette[i] = (std::uint32_t{bytes[i * 3]} << 16) | (std::uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
  }
  return true;
}

// LSB-first code reader over the image's data sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(Reader& r) : r_(r) {}

  bool Read(int bits, int& code) {
    while (count_ < bits) {
      if (block_left_ == 0) {
        std::uint8_t size = 0;
        if (!r_.Byte(size)) {
          truncated_ = true;
          return false;
        }
        if (size == 0) {
          terminated_ = true;
          return false;
        }
        block_left_ = size;
      }
      std::uint8_t b = 0;
      if (!r_.Byte(b)) {
        truncated_ = true;
        return false;
      }
      --block_left_;
      buffer_ |= std::uint32_t{b} << count_;
      count_ += 8;
    }
    code = static_cast<int>(buffer_ & ((1u << bits) - 1));
    buffer_ >>= bits;
    count_ -= bits;
    return true;
  }

  // Moves past whatever is left of the image data. False when the file ends first.
  bool Finish() {
    if (truncated_) return false;
    if (terminated_) return true;
    if (!r_.Skip(block_left_)) return false;
    block_left_ = 0;
    return SkipSubBlocks(r_);
  }

 private:
  Reader& r_;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
  std::size_t block_left_ = 0;
  bool truncated_ = false;
  bool terminated_ = false;
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// Places decoded colour indices into the canvas in the frame's row order (interlaced or not), clipping to the
// logical screen and skipping the transparent index.
class PixelSink {
 public:
  PixelSink(std::vector<std::uint32_t>& canvas, int screen_w, int screen_h, const Rect& rect, bool interlaced,
            const Palette& palette, int transparent)
      : canvas_(canvas),
        screen_w_(screen_w),
        screen_h_(screen_h),
        rect_(rect),
        interlaced_(interlaced),
        palette_(palette),
        transparent_(transparent),
        remaining_(static_cast<std::uint64_t>(rect.width) * static_cast<std::uint64_t>(rect.height)) {}

  bool Full() const { return remaining_ == 0; }

  void Put(std::uint8_t index) {
    if (remaining_ == 0) return;
    --remaining_;
    const int sx = rect_.left + x_;
    const int sy = rect_.top + y_;
    if (index != transparent_ && sx < screen_w_ && sy < screen_h_) {
      canvas_[static_cast<std::size_t>(sy) * screen_w_ + sx] = palette_[index];
    }
    if (++x_ < rect_.width) return;
    x_ = 0;
    NextRow();
  }

 private:
  void NextRow() {
    if (!interlaced_) {
      ++y_;
      return;
    }
    // Four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    y_ += kStep[pass_];
    while (y_ >= rect_.height && pass_ < 3) {
      ++pass_;
      y_ = kStart[pass_];
    }
  }

  std::vector<std::uint32_t>& canvas_;
  int screen_w_, screen_h_;
  Rect rect_;
  bool interlaced_;
  const Palette& palette_;
  int transparent_;  // -1 when none
  std::uint64_t remaining_;
  int x_ = 0, y_ = 0, pass_ = 0;
};

// The LZW string table, shared by all images of a file so that a file of many tiny images costs no more than
// its size: each image sets up its roots, the other entries are written before they are read.
struct LzwTable {
  std::array<std::uint16_t, kMaxCodes> prefix{};
  std::array<std::uint8_t, kMaxCodes> suffix{};
  std::array<std::uint8_t, kMaxCodes> first{};
  std::array<std::uint16_t, kMaxCodes> length{};
  std::array<std::uint8_t, kMaxCodes> stack{};
};

// Decodes one image's LZW data into `sink`. Stops at the end code, when the image is complete, when the data ends,
// or at a code the table does not hold (corrupt data); whatever was decoded before stays.
void DecodeLzw(CodeReader& codes, int min_code_size, LzwTable& table, PixelSink& sink) {
  auto& prefix = table.prefix;
  auto& suffix = table.suffix;
  auto& first = table.first;
  auto& length = table.length;
  auto& stack = table.stack;
  const int clear = 1 << min_code_size;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) {
    suffix[i] = static_cast<std::uint8_t>(i);
    first[i] = static_cast<std::uint8_t>(i);
    length[i] = 1;
  }
  int code_size = min_code_size + 1;
  int next = clear + 2;
  int prev = -1;

  auto emit = [&](int code) {
    const int n = length[code];
    for (int i = n - 1, c = code; i >= 0; --i) {
      stack[i] = suffix[c];
      c = prefix[c];
    }
    for (int i = 0; i < n && !sink.Full(); ++i) sink.Put(stack[i]);
  };

  int code = 0;
  while (!sink.Full() && codes.Read(code_size, code)) {
    if (code == clear) {
      code_size = min_code_size + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) return;
    if (prev < 0) {
      if (code >= next) return;  // corrupt: no string for it yet
      emit(code);
      prev = code;
      continue;
    }
    if (code < next) {
      emit(code);
      if (next < kMaxCodes) {
        prefix[next] = static_cast<std::uint16_t>(prev);
        suffix[next] = first[code];
        first[next] = first[prev];
        length[next] = static_cast<std::uint16_t>(length[prev] + 1);
        ++next;
      }
    } else if (code == next && next < kMaxCodes) {
      // The string being defined by this very code: previous string plus its own first index.
      prefix[next] = static_cast<std::uint16_t>(prev);
      suffix[next] = first[prev];
      first[next] = first[prev];
      length[next] = static_cast<std::uint16_t>(length[prev] + 1);
      ++next;
      emit(code);
    } else {
      return;  // corrupt: beyond the table
    }
    // Once the table is full the code size stays at 12 until the encoder sends a clear code.
    if (next == (1 << code_size) && code_size < kMaxCodeBits) ++code_size;
    prev = code;
  }
}

Rect ClipToScreen(const Rect& r, int screen_w, int screen_h) {
  Rect c;
  c.left = std::min(r.left, screen_w);
  c.top = std::min(r.top, screen_h);
  c.width = std::min(r.left + r.width, screen_w) - c.left;
  c.height = std::min(r.top + r.height, screen_h) - c.top;
  return c;
}

void FillRect(std::vector<std::uint32_t>& canvas, int screen_w, const Rect& clipped, std::uint32_t color) {
  for (int y = clipped.top; y < clipped.top + clipped.height; ++y) {
    auto row = canvas.begin() + static_cast<std::ptrdiff_t>(y) * screen_w;
    std::fill(row + clipped.left, row + clipped.left + clipped.width, color);
  }
}

}  // namespace

std::optional<GifAnimation> DecodeGif(std::span<const std::uint8_t> file, std::uint32_t background) {
  background &= 0xFFFFFF;
  Reader r(file);

  std::span<const std::uint8_t> signature;
  if (!r.Bytes(6, signature)) return std::nullopt;
  const bool gif87 = std::equal(signature.begin(), signature.end(), "GIF87a");
  const bool gif89 = std::equal(signature.begin(), signature.end(), "GIF89a");
  if (!gif87 && !gif89) return std::nullopt;

  std::uint16_t width = 0, height = 0;
  std::uint8_t screen_flags = 0, background_index = 0, aspect = 0;
  if (!r.U16(width) || !r.U16(height) || !r.Byte(screen_flags) || !r.Byte(background_index) || !r.Byte(aspect)) {
    return std::nullopt;
  }
  if (width == 0 || height == 0 || width > GifLimits::kMaxScreenSide || height > GifLimits::kMaxScreenSide) {
    return std::nullopt;
  }
  Palette global{};
  const bool has_global = (screen_flags & kColorTableFlag) != 0;
  if (has_global && !ReadColorTable(r, 2 << (screen_flags & 7), global)) return std::nullopt;

  GifAnimation anim;
  anim.width = width;
  anim.height = height;
  const std::size_t screen_pixels = static_cast<std::size_t>(width) * height;

  std::vector<std::uint32_t> canvas;  // allocated with the first image
  std::vector<std::uint32_t> saved;   // the canvas before a frame that is to be disposed "restore previous"
  std::uint64_t total_pixels = 0;
  const auto lzw = std::make_unique<LzwTable>();

  // The graphic control extension in force for the next image.
  int gce_disposal = kDisposeNone;
  int gce_transparent = -1;
  std::uint32_t gce_delay_ms = 0;

  // How the previous image is to be disposed of before the next one is drawn.
  int pending_disposal = kDisposeNone;
  Rect pending_rect;

  for (;;) {
    std::uint8_t introducer = 0;
    if (!r.Byte(introducer) || introducer == kTrailer) break;

    if (introducer == kExtensionIntroducer) {
      std::uint8_t label = 0, size = 0;
      if (!r.Byte(label) || !r.Byte(size)) break;
      if (size == 0) continue;  // an extension with no data
      std::span<const std::uint8_t> block;
      if (!r.Bytes(size, block)) break;
      if (label == kGraphicControlLabel && size >= 4) {
        gce_disposal = (block[0] >> 2) & 7;
        if (gce_disposal > kDisposePrevious) gce_disposal = kDisposeKeep;
        gce_delay_ms = static_cast<std::uint32_t>(block[1] | (block[2] << 8)) * 10;
        gce_transparent = (block[0] & kTransparentFlag) ? block[3] : -1;
      }
      if (!SkipSubBlocks(r)) break;
      continue;
    }

    if (introducer != kImageSeparator) break;  // unknown block: nothing after it can be trusted

    Rect rect;
    std::uint16_t left = 0, top = 0, w = 0, h = 0;
    std::uint8_t image_flags = 0;
    if (!r.U16(left) || !r.U16(top) || !r.U16(w) || !r.U16(h) || !r.Byte(image_flags)) break;
    rect = {left, top, w, h};
    Palette local{};
    const bool has_local = (image_flags & kColorTableFlag) != 0;
    if (has_local && !ReadColorTable(r, 2 << (image_flags & 7), local)) break;
    std::uint8_t min_code_size = 0;
    if (!r.Byte(min_code_size) || min_code_size < kMinLzwCodeSize || min_code_size > kMaxLzwCodeSize) break;

    if (total_pixels + screen_pixels > GifLimits::kMaxTotalPixels || anim.frames.size() >= GifLimits::kMaxFrames) {
      break;
    }
    total_pixels += screen_pixels;

    if (canvas.empty()) canvas.assign(screen_pixels, background);
    const Rect clipped = ClipToScreen(rect, width, height);

    // Dispose of the previous image, then keep what a "restore previous" of this one will need.
    if (pending_disposal == kDisposeBackground) {
      FillRect(canvas, width, pending_rect, background);
    } else if (pending_disposal == kDisposePrevious && !saved.empty()) {
      canvas = saved;
    }
    if (gce_disposal == kDisposePrevious) {
      saved = canvas;
    } else {
      saved.clear();
    }

    static const Palette kBlack{};
    const Palette& palette = has_local ? local : (has_global ? global : kBlack);
    CodeReader codes(r);
    PixelSink sink(canvas, width, height, rect, (image_flags & kInterlaceFlag) != 0, palette, gce_transparent);
    DecodeLzw(codes, min_code_size, *lzw, sink);

    anim.frames.push_back(GifFrame{canvas, gce_delay_ms});
    pending_disposal = gce_disposal;
    pending_rect = clipped;
    gce_disposal = kDisposeNone;
    gce_transparent = -1;
    gce_delay_ms = 0;

    if (!codes.Finish()) break;
  }
  return anim;
}

}  // namespace tamrik
