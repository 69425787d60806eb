/*
 * Converts row-by-row icon bitmaps into column-by-column ones with two pixels to a byte, and
 * computes the column size that both layout and indexing depend on.
 */
#include "mapdb/config/icons/map_bitmap.h"

namespace ostrel {

bool IsValidBitsPerPixel(uint8_t bpp) { return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8; }

size_t MapBitmapColumnBytes(const MapBitmap& bitmap) {
  if (!IsValidBitsPerPixel(bitmap.bitsPerPixel)) return 0;
  const size_t perByte = 8 / bitmap.bitsPerPixel;
  // Rounds up to whole bytes: 13 pixels at 4 bits take (2 + 13 - 1) / 2 = 7.
  return (perByte + bitmap.height - 1) / perByte;
}

OwnedMapBitmap::OwnedMapBitmap(const gui::GuiBitmap& icon) {
  if (icon.width <= 0 || icon.height <= 0 || icon.width > 0xFFFF || icon.height > 0xFFFF) return;
  bitmap_.bitsPerPixel = 4;
  bitmap_.width = uint16_t(icon.width);
  bitmap_.height = uint16_t(icon.height);
  const size_t columnBytes = MapBitmapColumnBytes(bitmap_);
  bytes_.assign(columnBytes * size_t(icon.width), 0);
  for (int column = 0; column < icon.width; ++column) {
    for (int row = 0; row < icon.height; ++row) {
      const size_t at = size_t(row) * size_t(icon.width) + size_t(column);
      const uint8_t value = at < icon.pixels.size() ? uint8_t(icon.pixels[at] & 0x0F) : 0;
      uint8_t& byte = bytes_[size_t(column) * columnBytes + size_t(row) / 2];
      byte = uint8_t(byte | (row % 2 == 0 ? value << 4 : value));
    }
  }
  // The bytes are not resized after this, and moving the vector hands over the same memory, so the
  // pointer survives a move.
  bitmap_.pixels = bytes_.data();
  bitmap_.size = bytes_.size();
}

}  // namespace ostrel
