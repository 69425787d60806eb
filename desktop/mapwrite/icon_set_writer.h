// Writes icon-set files for tests (little-endian): eight header words, the
// icon count, the index (key, descriptor offset per icon), then per icon its
// 28-byte descriptor followed by its image block and its mask block.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

struct IconSpec {
  uint16_t width = 16;
  uint16_t height = 16;
  uint8_t bitsPerPixel = 4;
  int32_t type = 0;
  uint32_t transparent = 0;
  uint8_t flags = 0;
  uint16_t value1 = 0, value2 = 0;
  std::string image;  // the block as stored; empty = no image (offset 0xFFFFFFFF)
  std::string mask;   // empty = no mask
};

class IconSetWriter {
 public:
  IconSetWriter& Add(const IconSpec& icon);
  IconSetWriter& SetHeaderWord(int i, uint32_t value);
  IconSetWriter& SetCount(int32_t count);  // stored count override
  // The file as given (a damaged one too: odd bit depths, blocks of any
  // size, a count override).
  std::string Bytes() const;
  // Bytes() when every icon keeps the format's limits: 1, 2, 4 or 8 bits a
  // pixel (any, for byte-per-pixel types), a pixel block of at most 512
  // bytes holding whole pixels, an image (and a mask, when given) of
  // exactly the block the reader takes, the stored count the icons', and
  // offsets in 32 bits; else why not.
  mapwrite::Checked<std::string> Write() const;
  // The bytes of an icon's pixel block as the reader sizes it: width x
  // height at byte-per-pixel types (type word 0x7FFF0000 or above), else
  // width x height x bits per pixel / 8.
  static uint64_t BlockBytes(const IconSpec& icon);

  // Packs palette indexes at bpp bits each, first pixel in the high bits,
  // without row padding.
  static std::string Pack(const std::vector<uint8_t>& pixels, int bitsPerPixel);
  // Offset of icon i's descriptor within Bytes().
  size_t DescriptorOffset(int i) const;

 private:
  std::vector<IconSpec> icons_;
  uint32_t header_[8] = {};
  std::optional<int32_t> count_;
};

}  // namespace ostrel::mapwrite
