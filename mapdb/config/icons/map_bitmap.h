// Icons and symbols of the map as data: column-major bitmaps of logical
// colours, and a symbol's image and mask. The map set's icon tables hold
// them; the map canvas draws them (mapview/canvas/map_symbols.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gui/core/display.h"

namespace ostrel {

// Pixels column by column from the left; each column holds height pixels of
// bitsPerPixel bits (most significant first) and starts on a byte boundary.
// A pixel's value is a logical colour. Only the size bytes at pixels are
// ever read, whatever the header claims.
struct MapBitmap {
  uint8_t bitsPerPixel = 4;
  uint16_t width = 0;
  uint16_t height = 0;
  const uint8_t* pixels = nullptr;
  size_t size = 0;
};

// 1, 2, 4 and 8 bits per pixel are drawable; any other depth is not.
bool IsValidBitsPerPixel(uint8_t bitsPerPixel);
// Bytes of one column (0 for a depth that is not drawable).
size_t MapBitmapColumnBytes(const MapBitmap& bitmap);

struct MapSymbol {
  const MapBitmap* image = nullptr;
  const MapBitmap* mask = nullptr;
};

// A MapBitmap that owns its pixels: made once from an icon-set bitmap of the
// kit (4 bits per pixel, each kit pixel's low nibble as the logical colour).
class OwnedMapBitmap {
 public:
  OwnedMapBitmap() = default;
  explicit OwnedMapBitmap(const gui::GuiBitmap& icon);
  OwnedMapBitmap(OwnedMapBitmap&&) = default;
  OwnedMapBitmap& operator=(OwnedMapBitmap&&) = default;
  OwnedMapBitmap(const OwnedMapBitmap&) = delete;
  OwnedMapBitmap& operator=(const OwnedMapBitmap&) = delete;
  const MapBitmap& Get() const { return bitmap_; }

 private:
  std::vector<uint8_t> bytes_;
  MapBitmap bitmap_;
};

}  // namespace ostrel
