// Writes icon-set files for tests (little-endian): eight header words, the
// icon count, the index (key, descriptor offset per icon), then per icon its
// 28-byte descriptor followed by its image block and its mask block.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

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
  std::string Bytes() const;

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

}  // namespace ostrel::testing
