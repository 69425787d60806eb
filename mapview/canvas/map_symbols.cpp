/*
 * Draws map bitmaps in two ways: straight onto the current surface as single points, or once into
 * sprite slots on the canvas and from there by block copies. Both ways decode pixels in
 * DrawIconAtCanvas; the second goes from DrawCachedSymbol through SetCurrentSymbol, which decodes
 * only when the symbol pointer changes. The slots and the cached pointer are shared static state,
 * so whatever moves the slots or replaces a symbol's bitmaps must also clear the pointer.
 */
#include "mapview/canvas/map_symbols.h"

#include <algorithm>

#include "mapview/canvas/canvas_observer.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/graphics_request.h"

namespace ostrel {
namespace {

// Default sprite slots in the sprite surface, clear of the cursor sprites.
constexpr CanvasPoint kDefaultImageSlot{0, 744};
constexpr CanvasPoint kDefaultMaskSlot{64, 744};

struct SymbolCache {
  const MapSymbol* cached = nullptr;
  CanvasPoint imageSlot = kDefaultImageSlot;
  CanvasPoint maskSlot = kDefaultMaskSlot;
};

SymbolCache& Cache() {
  static SymbolCache cache;
  return cache;
}

// Draws a bitmap with its top-left corner at a canvas point.
void DrawIconAtCanvas(CanvasPoint at, const MapBitmap& bitmap, uint8_t rasterMode) {
  if (bitmap.pixels == nullptr || !IsValidBitsPerPixel(bitmap.bitsPerPixel)) return;
  const size_t columnBytes = MapBitmapColumnBytes(bitmap);
  if (columnBytes == 0) return;
  // Columns that the data does not fully hold are left out: with 4 bytes a column, 30 bytes give
  // at most 7 columns.
  const size_t columns = std::min<size_t>(bitmap.width, bitmap.size / columnBytes);
  const unsigned bpp = bitmap.bitsPerPixel;
  const unsigned valueMask = (1u << bpp) - 1;
  GraphicsOpRequest& request = GetGraphicsRequest();
  PointRequestSeries points;
  for (size_t column = 0; column < columns; ++column) {
    const uint8_t* bits = bitmap.pixels + column * columnBytes;
    for (unsigned row = 0; row < bitmap.height; ++row) {
      const unsigned bit = row * bpp;
      // Pixels are packed from the high bits down. With 2 bits per pixel, row 5 starts at bit 10,
      // which is byte 1 shifted right by 8 - 2 - 2 = 4 and masked with 3.
      const unsigned value = (bits[bit / 8] >> (8 - bpp - bit % 8)) & valueMask;
      SetRequestColorMode(request, uint8_t(value), rasterMode);
      points.Add(CanvasPoint{at.x + int32_t(column), at.y + int32_t(row)});
    }
  }
}

}  // namespace

void DrawIconAt(int32_t x, int32_t y, const MapBitmap* bitmap, uint8_t rasterMode) {
  if (bitmap == nullptr) return;
  DrawIconAtCanvas(SurfaceToCanvas(SurfacePoint{x, y}, GetDrawingState().Surface()), *bitmap, rasterMode);
}

void DrawIcon(const MapBitmap* bitmap, int32_t x, int32_t y) { DrawIconAt(x, y, bitmap, kRasterCopy); }

void DrawCenteredSymbol(const MapSymbol* symbol, int32_t x, int32_t y) {
  if (symbol == nullptr) return;
  const bool masked = symbol->mask != nullptr;
  if (masked) DrawIconAt(x - symbol->mask->width / 2, y - symbol->mask->height / 2, symbol->mask, kRasterMask);
  if (symbol->image != nullptr) {
    DrawIconAt(x - symbol->image->width / 2, y - symbol->image->height / 2, symbol->image,
               masked ? kRasterTransparent : kRasterCopy);
  }
}

const MapSymbol** ResetPointBuffer() {
  Cache().cached = nullptr;
  return &Cache().cached;
}

void ForgetCachedSymbol() { ResetPointBuffer(); }

void SetCurrentSymbol(const MapSymbol* symbol) {
  SymbolCache& cache = Cache();
  // The comparison is by address only, so new pixels behind the same pointer are not drawn into
  // the slots until the cached pointer is cleared.
  if (symbol == cache.cached) return;
  cache.cached = symbol;
  if (symbol == nullptr) return;
  if (symbol->image != nullptr) DrawIconAtCanvas(cache.imageSlot, *symbol->image, kRasterCopy);
  if (symbol->mask != nullptr) DrawIconAtCanvas(cache.maskSlot, *symbol->mask, kRasterCopy);
}

const MapSymbol* GetCurrentSymbol() { return Cache().cached; }

void SetSymbolSpriteSlots(CanvasPoint image, CanvasPoint mask) {
  Cache().imageSlot = image;
  Cache().maskSlot = mask;
  // The sprites were drawn at the old positions; clearing the pointer makes the next use draw them
  // at the new ones.
  Cache().cached = nullptr;
}

void GetSymbolSpriteSlots(CanvasPoint& image, CanvasPoint& mask) {
  image = Cache().imageSlot;
  mask = Cache().maskSlot;
}

void DrawCachedSymbol(const MapSymbol* symbol, MapImagePoint point) {
  if (symbol == nullptr || symbol->image == nullptr) return;
  if (symbol != Cache().cached) SetCurrentSymbol(symbol);
  const MapBitmap& image = *symbol->image;
  // Odd sizes round up here, down in DrawCenteredSymbol: a 15 pixel wide image at x = 100 starts
  // at 92, not 93.
  MapImagePoint topLeft{point.x - (image.width + 1) / 2, point.y - (image.height + 1) / 2};
  if (topLeft.x < 0 || topLeft.x >= kMapRectRightLimit - image.width || topLeft.y < 0 ||
      topLeft.y >= kMapRectBottomLimit - image.height) {
    return;
  }
  // The left edge moves down to an even column, 93 to 92. This comes after the limit test and
  // cannot break it, since a value of 0 or more stays so.
  topLeft.x &= ~1;
  if (CanvasObserver* observer = CurrentCanvasObserver()) observer->Symbol(symbol, topLeft);
  GraphicsOpRequest& request = GetGraphicsRequest();
  const uint8_t color = RequestColor(request);
  uint8_t mode = kRasterCopy;
  // The mask block must land before the image, which is then combined with the pixels the mask
  // left; without a mask the image is a plain copy.
  if (symbol->mask != nullptr) {
    SetRequestColorMode(request, color, request.controller.maskComposition);
    ExecuteBlockRequest(Cache().maskSlot, MapImageToCanvas(topLeft), symbol->mask->width, symbol->mask->height);
    mode = request.controller.spriteComposition;
  }
  SetRequestColorMode(request, color, mode);
  ExecuteBlockRequest(Cache().imageSlot, MapImageToCanvas(topLeft), image.width, image.height);
}

}  // namespace ostrel
