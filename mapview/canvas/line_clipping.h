// The clippers that callers run before drawing: a line clipper with the six
// region cases of the Nicholl-Lee-Nicholl method, and a polygon clipper
// after the Liang-Barsky polygon algorithm writing into a list of fixed
// capacity. Rectangles are inclusive, y grows downward; computed
// coordinates are truncated toward zero. End points may lie anywhere in the
// 32-bit range: the crossings are computed in 64-bit integers and double,
// and every point returned lies in the rectangle.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

struct SurfaceLine {
  SurfacePoint from;
  SurfacePoint to;
  constexpr bool operator==(const SurfaceLine&) const = default;
};

// 1 and the visible part (end points in the caller's order), or 0 when
// nothing is visible.
int ClipLineToRect(const SurfaceLine& line, const SurfaceRect& rect, SurfaceLine& visible);
// The same for the line moved by -origin; the result stays moved.
int ClipLineToRectOffset(const SurfaceLine& line, SurfacePoint origin, const SurfaceRect& rect,
                         SurfaceLine& visible);

// The clipper's output: points holds capacity + 1 points, the last for the
// copy of the first point that closes the ring (not counted).
struct ClipPointList {
  uint16_t count = 0;
  SurfacePoint* points = nullptr;
  uint16_t capacity = 0;
};

// 1, or 0 without change when the list is full.
int AppendClipPoint(int32_t x, int32_t y, ClipPointList& list);
// Clips the polygon (count = number of edges) against the rectangle into the
// list, which starts empty. 1 when every point fitted (the ring is then
// closed after the last point), 0 when the list filled up (the points so
// far stay).
int ClipPolylineToRect(const MapPolygon& polygon, const SurfaceRect& rect, ClipPointList& list);

}  // namespace ostrel
