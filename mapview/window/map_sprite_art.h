// The map screen's own artwork and where it sits in the sprite surface
// (surface 3): the map cursor for even and odd screen columns, the
// position marker for 16 heading sectors and without a heading, the north
// arrows of a turned map and their background.
//
// Sprites are 4-bit MapBitmaps of 16 x 16 pixels whose point is column 8,
// row 7 (column 9 for the odd-column cursor). They are copied to the screen
// with white as the transparent colour, so the images use logical colour 0
// only where the map shows through; each mask is black under its image and
// white elsewhere. The north arrows are opaque symbols with their own
// round background.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

struct MapBitmap;
struct MapSymbol;

constexpr int kMarkerSectorCount = 16;
constexpr int kNoHeadingSector = 16;  // the round marker
constexpr int kNorthArrowCount = 8;
constexpr int32_t kSpriteSize = 16;

const MapBitmap& CursorSpriteImage(int phase);  // phase 0 even, 1 odd column
const MapBitmap& CursorSpriteMask(int phase);
// Sector 0..15 (22.5 degrees each, clockwise from up) or kNoHeadingSector;
// any other value gives the round marker.
const MapBitmap& PositionMarkerImage(int sector);
const MapBitmap& PositionMarkerMask(int sector);
// Arrow i points 45 x i degrees clockwise from up (0..7, others wrap).
const MapSymbol& NorthArrowSymbol(int index);
const MapBitmap& HeadingIndicatorBackground();

// The places of the sprite surface: x, y and the bitmap drawn there at
// start-up (null for places that are only reserved).
struct MapSpritePlacement {
  int32_t x = 0;
  int32_t y = 0;
  const MapBitmap* bitmap = nullptr;
};
enum MapSpriteSlot : int {
  kSpriteMarkerImage = 0,
  kSpriteMarkerMask,
  kSpriteCursorImageEven,
  kSpriteCursorMaskEven,
  kSpriteCursorImageOdd,
  kSpriteCursorMaskOdd,
  kSpriteHeadingIndicator,
  kSpriteSymbolImage,  // the cached map symbol's slots
  kSpriteSymbolMask,
  kSpriteScalePanel,
  kSpriteSlotCount,
};
const std::array<MapSpritePlacement, kSpriteSlotCount>& MapSpritePlacements();
inline SurfacePoint SpriteSlotPoint(MapSpriteSlot slot) {
  const MapSpritePlacement& p = MapSpritePlacements()[size_t(slot)];
  return {p.x, p.y};
}

}  // namespace ostrel
