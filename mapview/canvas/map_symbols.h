// Icons and symbols of the map: column-major bitmaps of logical colours
// drawn pixel by pixel, and the cached symbol whose image and mask sit in
// two sprite slots of the canvas and are copied to the map image by block
// moves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapview/canvas/canvas_types.h"
#include "platform/gui/display.h"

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

// Bytes of one column.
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

// Every pixel as a one-point request in its own colour at (x, y) + (column,
// row) of the current surface; the raster mode goes into the request, but
// points are written as they are, so icons are opaque.
void DrawIconAt(int32_t x, int32_t y, const MapBitmap* bitmap, uint8_t rasterMode);
void DrawIcon(const MapBitmap* bitmap, int32_t x, int32_t y);
// The mask (if any), then the image, centred on the point.
void DrawCenteredSymbol(const MapSymbol* symbol, int32_t x, int32_t y);

// Forgets the cached symbol, so that the next SetCurrentSymbol draws its
// sprites again; returns the cached-symbol word.
const MapSymbol** ResetPointBuffer();
// Caches the symbol and draws its image and mask into the sprite slots when
// it differs from the cached one.
void SetCurrentSymbol(const MapSymbol* symbol);
const MapSymbol* GetCurrentSymbol();
// The canvas positions of the cached symbol's image and mask.
void SetSymbolSpriteSlots(CanvasPoint image, CanvasPoint mask);
void GetSymbolSpriteSlots(CanvasPoint& image, CanvasPoint& mask);
// Copies the cached symbol from its slots to the map image, centred on the
// point, when it lies wholly inside the map image.
void DrawCachedSymbol(const MapSymbol* symbol, MapImagePoint point);

}  // namespace ostrel
