// Drawing the icons and symbols of the map (mapdb/config/icons/map_bitmap.h):
// column-major bitmaps of logical colours drawn pixel by pixel, and the
// cached symbol whose image and mask sit in two sprite slots of the canvas
// and are copied to the map image by block moves.
#pragma once
#include <cstdint>

#include "mapdb/config/icons/map_bitmap.h"
#include "mapview/canvas/canvas_types.h"

namespace ostrel {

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
// The same, for the icon sets' hook: a map symbol icon fetched may take the
// place of the cached symbol's bitmaps, so the cache must not be trusted.
void ForgetCachedSymbol();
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
