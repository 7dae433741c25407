/*
 * Turns pictures held in memory into complete file contents, with multi-byte fields going through
 * Put16 and Put32 for the low-byte-first order that all three formats share. The bitmap and icon
 * writers use the same info header and pixel routine; the icon writer adds a mask and a directory.
 * For GIF, ChoosePalette and then NearestIndex give a caller the indices for EncodeGif, which
 * compresses each frame through CompressLzw and BitWriter. No state outlives a call. Pixel and
 * index vectors are not checked against the width and height beside them, so callers must keep
 * them in step.
 */
#include "files.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string_view>

namespace tamrik::artwork {

namespace {

void Put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

// The fields add up to the 40 bytes announced in the first one. A positive height means rows from
// the bottom, the order PutPixels writes.
void PutInfoHeader(Bytes& out, int width, int height, std::uint32_t image_size) {
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, image_size);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, 0);  // colours used
  Put32(out, 0);  // colours important
}

// Rows from the bottom, B G R and a fourth byte per pixel.
void PutPixels(Bytes& out, const Image& image, bool keep_alpha) {
  // Four bytes per pixel keep every row a multiple of four bytes long, so the row padding of the
  // bitmap format never arises.
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.argb[y * image.width + x];
      out.push_back(static_cast<std::uint8_t>(p & 0xFF));
      out.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
      out.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
      out.push_back(keep_alpha ? static_cast<std::uint8_t>(p >> 24) : 0);
    }
  }
}

// Packs codes of varying width into bytes, lowest bit first. Fewer than 8 bits wait between calls,
// so a 12-bit code needs at most 19 bits of the accumulator. A code must fit the width given, or
// its upper bits would run into the next one.
class BitWriter {
 public:
  void Put(unsigned code, int bits) {
    // Put(256, 9) emits 0x00 and keeps a single 1 bit; Put(5, 9) then gives 5 << 1 | 1 = 11 and
    // emits 0x0B.
    accumulator_ |= static_cast<std::uint32_t>(code) << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(accumulator_ & 0xFF));
      accumulator_ >>= 8;
      filled_ -= 8;
    }
  }
  // Pads the last partial byte with zero bits and moves the buffer out, so it must be the last
  // call for a stream.
  Bytes Finish() {
    if (filled_ > 0) bytes_.push_back(static_cast<std::uint8_t>(accumulator_ & 0xFF));
    accumulator_ = 0;
    filled_ = 0;
    return std::move(bytes_);
  }

 private:
  Bytes bytes_;
  std::uint32_t accumulator_ = 0;
  int filled_ = 0;
};

struct Tally {
  std::uint32_t rgb;
  long count;
};

// Channel 0 is red, 1 green and 2 blue; bits above the low 24 have no influence.
int Channel(std::uint32_t rgb, int channel) { return static_cast<int>((rgb >> (16 - 8 * channel)) & 0xFF); }

std::uint32_t Representative(const std::vector<Tally>& box) {
  long total = 0;
  const Tally* dominant = &box.front();
  for (const Tally& t : box) {
    total += t.count;
    if (t.count > dominant->count) dominant = &t;
  }
  // Two colours with one pixel each give 1 * 2 >= 2, so the first is kept exactly instead of being
  // averaged. The box must not be empty.
  if (dominant->count * 2 >= total) return dominant->rgb;
  std::uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    long sum = 0;
    for (const Tally& t : box) sum += Channel(t.rgb, c) * t.count;
    // Adding total / 2 rounds to nearest: single pixels of 10, 20 and 32 give (62 + 1) / 3 = 21.
    rgb |= static_cast<std::uint32_t>((sum + total / 2) / total) << (16 - 8 * c);
  }
  return rgb;
}

}  // namespace

Bytes EncodeBmp(const Image& image) {
  constexpr std::uint32_t kFileHeaderSize = 14;
  // A 20 by 20 image has 1600 bytes of pixels, starting at offset 54 in a file of 1654 bytes.
  const auto image_size = static_cast<std::uint32_t>(image.width * image.height * 4);
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, kFileHeaderSize + kInfoHeaderSize + image_size);
  Put32(out, 0);  // reserved
  Put32(out, kFileHeaderSize + kInfoHeaderSize);
  PutInfoHeader(out, image.width, image.height, image_size);
  PutPixels(out, image, false);
  return out;
}

Bytes EncodeIco(const std::vector<Image>& images) {
  constexpr std::uint32_t kDirectorySize = 6;
  constexpr std::uint32_t kEntrySize = 16;
  // The bodies are built first because the directory in front of them needs the size and offset of
  // each.
  std::vector<Bytes> bodies;
  for (const Image& image : images) {
    // Mask rows hold one bit per pixel, rounded up to 32-bit words: width 48 fills 6 bytes but
    // takes (48 + 31) / 32 * 4 = 8.
    const int mask_stride = (image.width + 31) / 32 * 4;
    const auto colour_size = static_cast<std::uint32_t>(image.width * image.height * 4);
    const auto mask_size = static_cast<std::uint32_t>(mask_stride * image.height);
    Bytes body;
    // An icon's bitmap header counts the colour and the mask rows: twice the height.
    PutInfoHeader(body, image.width, image.height * 2, colour_size + mask_size);
    PutPixels(body, image, true);
    for (int y = image.height - 1; y >= 0; --y) {
      Bytes row(mask_stride, 0);
      for (int x = 0; x < image.width; ++x) {
        // A set bit marks a fully transparent pixel, with the leftmost pixel in the highest bit: x
        // = 10 sets 0x20 in row[1].
        if ((image.argb[y * image.width + x] >> 24) == 0)
          row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      body.insert(body.end(), row.begin(), row.end());
    }
    bodies.push_back(std::move(body));
  }

  Bytes out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // icon
  Put16(out, static_cast<unsigned>(images.size()));
  // Offsets count from the start of the file. With four images the first body starts at 6 + 4 * 16
  // = 70; if it is 48 by 48 it takes 40 + 9216 + 384 = 9640 bytes, so the second starts at 9710.
  std::uint32_t offset = kDirectorySize + kEntrySize * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The size field is a single byte, in which the format writes 256 as 0.
    out.push_back(static_cast<std::uint8_t>(images[i].width >= 256 ? 0 : images[i].width));
    out.push_back(static_cast<std::uint8_t>(images[i].height >= 256 ? 0 : images[i].height));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    Put16(out, 1);     // planes
    Put16(out, 32);    // bits per pixel
    Put32(out, static_cast<std::uint32_t>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The prefix is the code of the longest known string read so far. When the next index does not
// extend it, the code goes out and the longer string gets the next free code. The indices 5, 5, 5
// give clear, 5, 258, end, where 258 is the pair 5, 5 learned after the first code.
Bytes CompressLzw(const std::vector<std::uint8_t>& indices) {
  constexpr int kMinCodeSize = 8;
  constexpr unsigned kClear = 1u << kMinCodeSize;
  constexpr unsigned kEnd = kClear + 1;
  constexpr unsigned kMaxCodes = 4096;
  // Held back one code below the limit, as common encoders do, so that every decoder
  // still reads the clear code at 12 bits.
  constexpr unsigned kLastUsable = kMaxCodes - 1;

  std::vector<std::int16_t> child(kMaxCodes * 256, -1);  // (prefix code, next index) -> code
  BitWriter out;
  int size = kMinCodeSize + 1;
  unsigned next = kEnd + 1;
  out.Put(kClear, size);
  if (!indices.empty()) {
    unsigned prefix = indices[0];
    // Runs one step past the last index so that the pending prefix is written by the same path as
    // the others.
    for (std::size_t i = 1; i <= indices.size(); ++i) {
      if (i < indices.size()) {
        const std::int16_t found = child[prefix * 256 + indices[i]];
        if (found >= 0) {
          prefix = static_cast<unsigned>(found);
          continue;
        }
      }
      // When next is 512, this code still goes out at 9 bits and the following one at 10.
      out.Put(prefix, size);
      // The decoder adds its table entry one code later, so widen as soon as the entry about
      // to be added no longer fits (also after the last code, for the end code).
      if (next >= (1u << size) && size < 12) ++size;
      if (i == indices.size()) break;
      // The clear code empties the decoder's table, so the table, the width and the next code must
      // be reset together here.
      if (next >= kLastUsable) {
        out.Put(kClear, size);
        std::fill(child.begin(), child.end(), std::int16_t{-1});
        size = kMinCodeSize + 1;
        next = kEnd + 1;
      } else {
        child[prefix * 256 + indices[i]] = static_cast<std::int16_t>(next++);
      }
      prefix = indices[i];
    }
  }
  out.Put(kEnd, size);
  return out.Finish();
}

Bytes EncodeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                std::uint8_t background_index, const std::vector<GifPicture>& frames,
                const GifTiming& animation) {
  // The flag byte below announces 256 entries; another size would shift everything after the
  // table.
  if (palette.size() != 256) throw std::invalid_argument("the colour table needs 256 entries");
  Bytes out;
  for (char c : std::string_view("GIF89a")) out.push_back(static_cast<std::uint8_t>(c));
  Put16(out, static_cast<unsigned>(width));
  Put16(out, static_cast<unsigned>(height));
  out.push_back(0xF7);  // global table, 8-bit colour resolution, unsorted, 2^(7+1) entries
  out.push_back(background_index);
  out.push_back(0);  // square pixels
  for (std::uint32_t rgb : palette) {
    out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
  }
  if (animation.loop) {
    out.push_back(0x21);
    out.push_back(0xFF);
    out.push_back(11);
    for (char c : std::string_view("NETSCAPE2.0")) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(3);
    out.push_back(1);
    Put16(out, 0);  // loop for ever
    out.push_back(0);
  }
  for (const GifPicture& frame : frames) {
    // The control block applies to the image after it, so it must precede the descriptor. Disposal
    // sits in bits 2 to 4: method 1 gives 0x04.
    if (animation.loop) {
      out.push_back(0x21);
      out.push_back(0xF9);
      out.push_back(4);
      out.push_back(static_cast<std::uint8_t>((animation.disposal & 7) << 2));  // no transparency
      Put16(out, static_cast<unsigned>(animation.delay_cs));
      out.push_back(0);  // transparent index, unused
      out.push_back(0);
    }
    out.push_back(0x2C);
    Put16(out, static_cast<unsigned>(frame.left));
    Put16(out, static_cast<unsigned>(frame.top));
    Put16(out, static_cast<unsigned>(frame.width));
    Put16(out, static_cast<unsigned>(frame.height));
    out.push_back(0);  // no local table, not interlaced
    out.push_back(8);  // LZW minimum code size
    const Bytes data = CompressLzw(frame.indices);
    // Each sub-block is a length byte and up to 255 data bytes: 600 bytes become 255, 255 and 90,
    // and a zero length then ends the picture.
    for (std::size_t pos = 0; pos < data.size(); pos += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - pos);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                 data.begin() + static_cast<std::ptrdiff_t>(pos + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

std::vector<std::uint32_t> ChoosePalette(const std::vector<std::uint32_t>& pixels) {
  constexpr std::size_t kEntries = 256;
  std::map<std::uint32_t, long> histogram;
  for (std::uint32_t p : pixels) ++histogram[p & 0xFFFFFF];

  std::vector<std::uint32_t> palette;
  if (histogram.size() <= kEntries) {
    for (const auto& [rgb, count] : histogram) palette.push_back(rgb);
  } else {
    std::vector<std::vector<Tally>> boxes(1);
    for (const auto& [rgb, count] : histogram) boxes[0].push_back({rgb, count});
    while (boxes.size() < kEntries) {
      // Split the box with the widest spread of one channel, at its pixel median.
      int best_box = -1;
      int best_channel = 0;
      int best_range = 0;
      for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (boxes[b].size() < 2) continue;
        for (int c = 0; c < 3; ++c) {
          int lo = 255;
          int hi = 0;
          for (const Tally& t : boxes[b]) {
            lo = std::min(lo, Channel(t.rgb, c));
            hi = std::max(hi, Channel(t.rgb, c));
          }
          // The strict comparison keeps the first box and channel on a tie and never picks a range
          // of 0.
          if (hi - lo > best_range) {
            best_range = hi - lo;
            best_box = static_cast<int>(b);
            best_channel = c;
          }
        }
      }
      if (best_box < 0) break;
      std::vector<Tally>& box = boxes[best_box];
      std::sort(box.begin(), box.end(), [c = best_channel](const Tally& a, const Tally& b) {
        const int va = Channel(a.rgb, c);
        const int vb = Channel(b.rgb, c);
        return va != vb ? va < vb : a.rgb < b.rgb;
      });
      long total = 0;
      for (const Tally& t : box) total += t.count;
      long running = 0;
      std::size_t cut = 1;
      // Stopping before the last colour leaves something in both halves. Counts 10, 1, 1 cut after
      // the first colour (20 >= 12); counts 1, 1, 10 run the loop out and cut after the second.
      for (std::size_t i = 0; i + 1 < box.size(); ++i) {
        running += box[i].count;
        cut = i + 1;
        if (running * 2 >= total) break;
      }
      std::vector<Tally> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
      box.resize(cut);
      // This may reallocate boxes, so the reference box must not be used afterwards.
      boxes.push_back(std::move(upper));
    }
    for (const auto& box : boxes) palette.push_back(Representative(box));
    // Different boxes can average to the same colour, and unique removes only neighbours, hence
    // the sort.
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  }
  // The padding repeats the last colour behind the real entries, where NearestIndex never picks it
  // because the lowest index wins a tie. There must be at least one pixel for back to have an
  // entry.
  palette.resize(kEntries, palette.back());
  return palette;
}

std::uint8_t NearestIndex(const std::vector<std::uint32_t>& palette, std::uint32_t rgb) {
  int best = 0;
  // Negative means no entry has been compared yet, so the first one is taken whatever its
  // distance.
  long best_distance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long d = 0;
    for (int c = 0; c < 3; ++c) {
      const long delta = Channel(palette[i], c) - Channel(rgb, c);
      d += delta * delta;
    }
    if (best_distance < 0 || d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace tamrik::artwork
