/*
 * Turns Intel HEX text into a map from address to byte, line by line. Each line must pass the
 * checks of shape, digits, length and checksum before its type decides whether it stores data,
 * moves the base address for later data or ends the reading. A bad line stops the reading, and
 * bytes stored before it stay in the image, so callers test the error first.
 */
#include "intel_hex.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace tamrik::uno_sim {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

HexImage ReadHexFile(const std::string& path) {
  HexImage image;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    image.error = std::strerror(errno);
    return image;
  }
  std::uint32_t base = 0;
  bool ended = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The file is opened in binary mode, so a CRLF ending leaves its '\r' here.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty()) continue;
    if (ended) break;
    const std::string where = "line " + std::to_string(number);
    // A colon and digit pairs make an odd length; the shortest record, five bytes, takes 1 + 10 =
    // 11 characters.
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) {
      image.error = where + " is not an Intel HEX record";
      return image;
    }
    std::vector<std::uint8_t> record;
    for (std::size_t i = 1; i < line.size(); i += 2) {
      const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
      if (high < 0 || low < 0) {
        image.error = where + " is not an Intel HEX record";
        return image;
      }
      record.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    const std::size_t count = record[0];
    if (record.size() != count + 5) {
      image.error = where + ": the record length does not match its byte count";
      return image;
    }
    // The last byte brings the sum to 0 modulo 256: in :00000001FF, 0x01 + 0xFF wraps to 0.
    std::uint8_t sum = 0;
    for (std::uint8_t b : record) sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0) {
      image.error = where + ": checksum mismatch";
      return image;
    }
    const std::uint32_t offset = (record[1] << 8) | record[2];
    const std::uint8_t* data = record.data() + 4;
    switch (record[3]) {
      case 0x00:
        // A later record for the same address replaces the earlier byte.
        for (std::size_t i = 0; i < count; ++i) image.bytes[base + offset + i] = data[i];
        break;
      case 0x01:
        ended = true;
        break;
      case 0x02:
        if (count != 2) { image.error = where + ": bad segment address record"; return image; }
        // 0x1000 here gives base 0x10000, as 0x0001 does in a type 04 record; the newest of either
        // kind holds.
        base = static_cast<std::uint32_t>((data[0] << 8) | data[1]) << 4;
        break;
      case 0x04:
        if (count != 2) { image.error = where + ": bad linear address record"; return image; }
        base = static_cast<std::uint32_t>((data[0] << 8) | data[1]) << 16;
        break;
      case 0x03:
      case 0x05:
        break;
      default:
        image.error = where + ": unknown record type";
        return image;
    }
  }
  if (!ended) image.error = "no end-of-file record";
  return image;
}

}  // namespace tamrik::uno_sim
