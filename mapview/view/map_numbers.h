// Number conversions of the map view's transform. Converting a double that
// is out of range or not finite to an integer is undefined in C++, so every
// conversion here saturates first; NaN becomes 0 (UINT32_MAX for the
// unsigned magnitudes, so that it never passes a fit test).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/base/saturating_int.h"
#include "mapview/view/map_types.h"

namespace ostrel {

// Determinants, scales and coordinate differences at or below this count as
// zero.
inline constexpr double kMapEpsilon = 1e-15;

// Truncation of a magnitude toward zero, saturated to 0..UINT32_MAX.
inline uint32_t TruncToUint32(double v) {
  if (!(v >= 0.0)) return v < 0.0 ? 0u : UINT32_MAX;
  if (v >= 4294967295.0) return UINT32_MAX;
  return uint32_t(v);
}

// Rounding half away from zero: v + 0.5 truncated for v >= 0, v - 0.5
// otherwise; saturated to the 32-bit range.
inline int32_t Nearest(double v) { return v >= 0 ? TruncToInt32(v + 0.5) : TruncToInt32(v - 0.5); }

// A map image coordinate: rounded half away from zero and clamped to
// -2147483647..2147483646, so far-away points stay far away.
inline int32_t RoundToPixel(double v) {
  if (!(v == v)) return 0;
  if (v < 0) return v < -2147483647.0 ? -2147483647 : int32_t(std::trunc(v - 0.5));
  if (v > 2147483646.0) v = 2147483646.0;
  return int32_t(std::trunc(v + 0.5));
}

// The coordinates of the map's and the map image's points.
inline double XOf(const MapPoint& p) { return p.X; }
inline double YOf(const MapPoint& p) { return p.Y; }
inline double XOf(const MapImagePointD& p) { return p.x; }
inline double YOf(const MapImagePointD& p) { return p.y; }
inline int32_t XOf(const MapImagePoint& p) { return p.x; }
inline int32_t YOf(const MapImagePoint& p) { return p.y; }

// The smallest and largest x and y of n points (n >= 1).
template <class T>
struct PointBounds {
  T MinX, MaxX, MinY, MaxY;
};
template <class Point>
auto BoundsOf(const Point* p, int n) {
  PointBounds<decltype(XOf(p[0]))> b{XOf(p[0]), XOf(p[0]), YOf(p[0]), YOf(p[0])};
  for (int k = 1; k < n; ++k) {
    b.MinX = std::min(b.MinX, XOf(p[k]));
    b.MaxX = std::max(b.MaxX, XOf(p[k]));
    b.MinY = std::min(b.MinY, YOf(p[k]));
    b.MaxY = std::max(b.MaxY, YOf(p[k]));
  }
  return b;
}

}  // namespace ostrel
