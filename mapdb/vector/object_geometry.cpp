/*
 * Tests points and segments against windows, rectangles and closed paths, finds the nearest spot
 * on a segment and spreads points along a polyline. Work on layer integers uses 128-bit products,
 * since the product of two differences of 32-bit coordinates can exceed 64 bits. Work on map units
 * is done in double, with small thresholds that keep near-zero lengths out of divisions. Nothing
 * is kept between calls.
 */
#include "mapdb/vector/object_geometry.h"

#include <algorithm>
#include <cmath>

#include "frame/base/byte_order.h"
#include "frame/base/engine_alloc.h"
#include "mapdb/vector/vector_object.h"
#include "platform/gdi/int128.h"

namespace ostrel {
namespace {

constexpr double kTiny = 1e-6;
using Wide = Int128;

// Twice the signed area of a, b and (x, y): its sign tells the side of the line a-b, and zero
// means on it. From (0,0) to (10,0), the point (5,3) gives 10 * 3 - 0 * 5 = 30.
Wide Cross(const LayerPoint& a, const LayerPoint& b, int64_t x, int64_t y) {
  return Wide(int64_t(b.x) - a.x) * (y - a.y) - Wide(int64_t(b.y) - a.y) * (x - a.x);
}

int Sign(Wide v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

bool SegmentMeetsWindow(const MapUnitPoint& p0, const MapUnitPoint& p1, const MapWindow& w) {
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const double a = w.minX - p0.x, b = w.maxX - p0.x, c = w.minY - p0.y, d = w.maxY - p0.y;
  const bool noDx = std::fabs(dx) < kTiny, noDy = std::fabs(dy) < kTiny;
  if (noDx && noDy) return a <= 0 && 0 <= b && c <= 0 && 0 <= d;
  // With x fixed it must lie within the window's x range, and only the y slab limits t. The min
  // and max below are needed because a negative direction swaps the two crossings.
  if (noDx) {
    if (!(a <= 0 && 0 <= b)) return false;
    double t1 = c / dy, t2 = d / dy;
    return std::min(t1, t2) <= 1 && std::max(t1, t2) >= 0;
  }
  if (noDy) {
    if (!(c <= 0 && 0 <= d)) return false;
    double t1 = a / dx, t2 = b / dx;
    return std::min(t1, t2) <= 1 && std::max(t1, t2) >= 0;
  }
  // The values are positions along the segment, 0 at p0 and 1 at p1. From (0,0) to (10,10) against
  // x 2..4, y 6..8, enter is 0.6 and exit 0.4, so the segment misses.
  const double tx1 = a / dx, tx2 = b / dx, ty1 = c / dy, ty2 = d / dy;
  const double enter = std::max(std::min(tx1, tx2), std::min(ty1, ty2));
  const double exit = std::min(std::max(tx1, tx2), std::max(ty1, ty2));
  return enter <= exit && enter <= 1 && exit >= 0;
}

bool SegmentMeetsRect(const LayerPoint& a, const LayerPoint& b, const CellRect& r) {
  if (std::max(a.x, b.x) < r.minX || std::min(a.x, b.x) > r.maxX || std::max(a.y, b.y) < r.minY ||
      std::min(a.y, b.y) > r.maxY) {
    return false;
  }
  // Once the bounding boxes overlap, only a line with all four corners strictly on one side
  // misses. A corner on the line gives 0 and counts as meeting; for a == b all signs are 0 and the
  // box test alone decides.
  const int s0 = Sign(Cross(a, b, r.minX, r.minY)), s1 = Sign(Cross(a, b, r.maxX, r.minY));
  const int s2 = Sign(Cross(a, b, r.maxX, r.maxY)), s3 = Sign(Cross(a, b, r.minX, r.maxY));
  const bool allAbove = s0 > 0 && s1 > 0 && s2 > 0 && s3 > 0;
  const bool allBelow = s0 < 0 && s1 < 0 && s2 < 0 && s3 < 0;
  return !allAbove && !allBelow;
}

double SegmentDistanceSquared(const LayerPoint& p, const LayerPoint& a, const LayerPoint& b, int32_t q) {
  auto scaleX = [q](int64_t dx) { return Wide(dx) * q / 4096; };
  const Wide ax = scaleX(int64_t(p.x) - a.x), ay = int64_t(p.y) - a.y;
  const Wide sx = scaleX(int64_t(b.x) - a.x), sy = int64_t(b.y) - a.y;
  const Wide lengthSq = sx * sx + sy * sy;
  const Wide dot = ax * sx + ay * sy;
  // Scaling can shrink a short segment to nothing: an x difference of 1 with q = 2048 becomes 0.
  // Such a segment is measured from a, which also avoids dividing by zero below.
  if ((a.x == b.x && a.y == b.y) || lengthSq == 0 || dot <= 0) return double(ax * ax + ay * ay);
  if (dot >= lengthSq) {
    const Wide bx = scaleX(int64_t(p.x) - b.x), by = int64_t(p.y) - b.y;
    return double(bx * bx + by * by);
  }
  // The foot lies between the ends here. For a (0,0), b (10,0), p (4,3) and q = 4096, cross is -30
  // and the result 900 / 100 = 9.
  const double cross = double(ax * sy - ay * sx);
  return cross * cross / double(lengthSq);
}

MapUnitPoint NearestOnSegment(const MapUnitPoint& p, const MapUnitPoint& a, const MapUnitPoint& b, double k) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return b;
  const double lengthSq = k * dx * dx + dy * dy;
  // A small k can make the weighted length vanish although dx is not small; the midpoint then
  // avoids the division.
  if (lengthSq <= 1e-12) return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  const double t = -(k * (a.x - p.x) * dx + (a.y - p.y) * dy) / lengthSq;
  if (t < 0) return a;
  if (t > 1) return b;
  return {a.x + t * dx, a.y + t * dy};
}

bool EvenOddContainsInt(const LayerPoint* points, uint32_t n, int64_t x, int64_t y) {
  bool inside = false;
  for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
    const LayerPoint& p = points[j];
    const LayerPoint& q = points[i];
    const LayerPoint& low = p.y <= q.y ? p : q;
    const LayerPoint& high = p.y <= q.y ? q : p;
    // The half-open range counts a vertex shared by two rising edges once and skips horizontal
    // edges.
    if (!(low.y <= y && y < high.y)) continue;
    // Compares x with the crossing by multiplying out, as high.y - low.y is positive here. In a
    // square of 0..10, (3,5) has only the right edge beyond it: -70 < 0, one toggle, inside.
    if (Wide(x - low.x) * (int64_t(high.y) - low.y) < Wide(y - low.y) * (int64_t(high.x) - low.x)) inside = !inside;
  }
  return inside;
}

double MeasurePolyline(const MapUnitPoint* points, uint32_t n, MapUnitPoint* out, uint32_t m) {
  if (m < 2 || n < 2 || points == nullptr || out == nullptr) return -1.0;
  auto* lengths = static_cast<double*>(EngineAlloc(sizeof(double) * (n - 1), 0));
  if (lengths == nullptr) return -1.0;
  double total = 0.0;
  for (uint32_t i = 1; i < n; ++i) {
    const double c2 = CosSquaredDegrees(LatitudeIndex(points[i - 1].y));
    const double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
    lengths[i - 1] = std::sqrt(c2 * dx * dx + dy * dy);
    total += lengths[i - 1];
  }
  const double step = total / double(m - 1);
  out[0] = points[0];
  uint32_t segment = 0;
  double walkedBefore = 0.0;  // length of the segments before the current one
  for (uint32_t j = 1; j + 1 < m; ++j) {
    const double target = step * j;
    while (segment + 1 < n - 1 && walkedBefore + lengths[segment] < target) walkedBefore += lengths[segment++];
    const double length = lengths[segment];
    // Lengths of 4 and 6 with m = 3 give a step of 5, so the middle point lies (5 - 4) / 6 of the
    // way along the second segment. A segment of no length yields its start.
    const double f = length > 0.0 ? std::clamp((target - walkedBefore) / length, 0.0, 1.0) : 0.0;
    const MapUnitPoint& a = points[segment];
    const MapUnitPoint& b = points[segment + 1];
    out[j] = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
  }
  out[m - 1] = points[n - 1];
  EngineFree(lengths);
  return total;
}

uint32_t ReadLe32(const uint8_t* bytes) { return LoadU32Le(bytes); }

}  // namespace ostrel
