// The coordinate kinds of map drawing and the named surfaces of the map
// canvas. Canvas points are pixels of the whole 512 x 1024 canvas; surface
// points are relative to the top-left corner of the current drawing surface;
// map-image points are pixels of the 384 x 384 map image (surface 2, which
// sits at the canvas origin).
#pragma once
#include <array>
#include <cstdint>

namespace ostrel {

struct CanvasPoint {
  int32_t x = 0;
  int32_t y = 0;
  constexpr bool operator==(const CanvasPoint&) const = default;
};

struct SurfacePoint {
  int32_t x = 0;
  int32_t y = 0;
  constexpr bool operator==(const SurfacePoint&) const = default;
};

struct MapImagePoint {
  int32_t x = 0;
  int32_t y = 0;
  constexpr bool operator==(const MapImagePoint&) const = default;
};

// Inclusive rectangle, in the order the surface table keeps it.
struct SurfaceRect {
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  constexpr bool operator==(const SurfaceRect&) const = default;
};

enum CanvasSurface : uint8_t {
  kSurfaceCursorScreen = 0,  // screen image with the cursor composed in
  kSurfaceScreen = 1,        // screen image presented to the window
  kSurfaceMapImage = 2,      // the 384 x 384 map image
  kSurfaceSprites = 3,       // sprites and panels composed into the screen image
  kSurfaceWhole = 4,         // the whole bitmap
  kSurfaceScreenSpace = 5,   // screen coordinates (240 x 320)
};
constexpr int kSurfaceCount = 6;

// The named rectangles of the canvas (inclusive, canvas pixels).
inline constexpr std::array<SurfaceRect, kSurfaceCount> kSurfaceTable = {{
    {0, 239, 384, 703},
    {240, 479, 384, 703},
    {0, 383, 0, 383},
    {0, 239, 704, 1023},
    {0, 512, 0, 1024},
    {0, 239, 0, 319},
}};
// The map image's right and bottom limits.
constexpr int32_t kMapRectRightLimit = 383;
constexpr int32_t kMapRectBottomLimit = 383;

// A polygon: count and its vertices. For filling, count is the number of
// vertices and the list repeats its first vertex at the end; for clipping,
// count is the number of edges and the list holds count + 1 vertices (the
// first repeated at the end). A vertex (32767, 32767) separates two rings.
struct MapPolygon {
  uint16_t count = 0;
  const SurfacePoint* vertices = nullptr;
};
constexpr int32_t kRingBreak = 32767;

// The largest surface-relative x and y of a surface: 383 for the map image,
// else its own width and height less one (239 and 319 for screen surfaces).
// Surfaces outside the table count as surface 0.
const SurfaceRect& SurfaceEntry(uint8_t surface);
int32_t SurfaceRightLimit(uint8_t surface);
int32_t SurfaceBottomLimit(uint8_t surface);

constexpr CanvasPoint MapImageToCanvas(MapImagePoint p) {
  return CanvasPoint{p.x + kSurfaceTable[kSurfaceMapImage].left, p.y + kSurfaceTable[kSurfaceMapImage].top};
}
constexpr CanvasPoint SurfaceToCanvas(SurfacePoint p, const SurfaceRect& surface) {
  return CanvasPoint{p.x + surface.left, p.y + surface.top};
}

}  // namespace ostrel
