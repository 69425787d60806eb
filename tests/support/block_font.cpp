/*
 * Builds a font record whose offsets and strip point into the object's own vectors.
 */
#include "tests/support/block_font.h"

namespace ostrel::testing {

BlockFont::BlockFont(uint16_t first, uint16_t last, int width, int height) {
  const int count = last - first + 1;
  // Rounded up to whole bytes: 3 glyphs of 5 pixels take 15 bits, so 2 bytes, with offsets 0, 5,
  // 10 and 15.
  const int bytesPerLine = (count * width + 7) / 8;
  offsets_.resize(size_t(count) + 1);
  for (int i = 0; i <= count; ++i) offsets_[size_t(i)] = uint16_t(i * width);
  strip_.assign(size_t(bytesPerLine) * size_t(height), 0xFF);
  font_.type = 1;
  font_.ascent = uint8_t(height - 2);
  font_.descent = 2;
  font_.height = uint8_t(height);
  font_.bytesPerLine = uint16_t(bytesPerLine);
  font_.first = first;
  font_.last = last;
  font_.offsets = offsets_.data();
  font_.strip = strip_.data();
}

}  // namespace ostrel::testing
