#include "mapview/canvas/line_clipping.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ostrel {
namespace {

// A line parameter t = num / den with den > 0, compared exactly enough by
// cross-multiplication in double precision.
struct Fraction {
  double num = 0;
  double den = 1;
  bool operator<(const Fraction& o) const { return num * o.den < o.num * den; }
};

Fraction Along(double distance, double delta) {
  return delta < 0 ? Fraction{-distance, -delta} : Fraction{distance, delta};
}

enum class Edge { kNone, kLeft, kRight, kTop, kBottom };

// A point of the line being clipped: 64 bits, so that differences of any two
// 32-bit coordinates (and the moved points of ClipLineToRectOffset) are
// exact.
struct WidePoint {
  int64_t x;
  int64_t y;
};

// A coordinate of the visible part, in the rectangle's span: an intersection
// lies on its edge, and the clamp only takes back what the rounding of the
// division moved past it.
int32_t InSpan(double v, int32_t lo, int32_t hi) { return int32_t(std::clamp(std::trunc(v), double(lo), double(hi))); }

// The point where the line from p0 (direction dx > 0, dy != 0) meets an
// edge: the edge's coordinate, and the other one from p0 plus the product,
// truncated toward zero. In double, whatever the distance of p0.
SurfacePoint OnEdge(Edge edge, WidePoint p0, double dx, double dy, const SurfaceRect& r) {
  auto atX = [&](int32_t x) {
    return SurfacePoint{x, InSpan(double(p0.y) + std::trunc(dy * double(x - p0.x) / dx), r.top, r.bottom)};
  };
  auto atY = [&](int32_t y) {
    return SurfacePoint{InSpan(double(p0.x) + std::trunc(dx * double(y - p0.y) / dy), r.left, r.right), y};
  };
  switch (edge) {
    case Edge::kLeft: return atX(r.left);
    case Edge::kRight: return atX(r.right);
    case Edge::kTop: return atY(r.top);
    case Edge::kBottom: return atY(r.bottom);
    case Edge::kNone: break;
  }
  return SurfacePoint{int32_t(p0.x), int32_t(p0.y)};
}

// A point the caller knows to lie in the rectangle.
SurfacePoint Inside(WidePoint p) { return SurfacePoint{int32_t(p.x), int32_t(p.y)}; }

// Lines along an axis: the part within the rectangle's span.
int ClipAxisLine(WidePoint p0, WidePoint p1, const SurfaceRect& r, SurfaceLine& out) {
  if (p0.x == p1.x) {
    if (p0.x < r.left || p0.x > r.right) return 0;
    if (std::max(p0.y, p1.y) < r.top || std::min(p0.y, p1.y) > r.bottom) return 0;
    p0.y = std::clamp<int64_t>(p0.y, r.top, r.bottom);
    p1.y = std::clamp<int64_t>(p1.y, r.top, r.bottom);
  } else {
    if (p0.y < r.top || p0.y > r.bottom) return 0;
    if (std::max(p0.x, p1.x) < r.left || std::min(p0.x, p1.x) > r.right) return 0;
    p0.x = std::clamp<int64_t>(p0.x, r.left, r.right);
    p1.x = std::clamp<int64_t>(p1.x, r.left, r.right);
  }
  out = SurfaceLine{Inside(p0), Inside(p1)};
  return 1;
}

int ClipWideLine(WidePoint p0, WidePoint p1, const SurfaceRect& r, SurfaceLine& visible) {
  // Both ends well inside (the most lines of a view): the line as it is.
  auto wellInside = [&](const WidePoint& p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; };
  if (wellInside(p0) && wellInside(p1)) {
    visible = SurfaceLine{Inside(p0), Inside(p1)};
    return 1;
  }
  const bool swapped = p0.x > p1.x;
  if (swapped) std::swap(p0, p1);
  if (p0.x > r.right) return 0;

  SurfaceLine out;
  auto result = [&](int ok) {
    if (ok) visible = swapped ? SurfaceLine{out.to, out.from} : out;
    return ok;
  };
  if (p0.x == p1.x || p0.y == p1.y) return result(ClipAxisLine(p0, p1, r, out));

  // The region of P0: column 0 at or left of the left edge, 1 within; row
  // 0 at or above the top, 1 within, 2 below the bottom.
  const int column = p0.x > r.left ? 1 : 0;
  const int row = p0.y > r.bottom ? 2 : (p0.y > r.top ? 1 : 0);
  bool enterLeft = false, enterTop = false, enterBottom = false;
  switch (10 * row + column) {
    case 0:  // above and left
      if (p1.x < r.left || p1.y < r.top) return 0;
      enterLeft = enterTop = true;
      break;
    case 1:  // above
      if (p1.y <= r.top) return 0;
      enterTop = true;
      break;
    case 10:  // left
      if (p1.x <= r.left) return 0;
      enterLeft = true;
      break;
    case 11:  // inside
      break;
    case 20:  // below and left
      if (p1.x <= r.left || p1.y >= r.bottom) return 0;
      enterLeft = enterBottom = true;
      break;
    case 21:  // below
      if (p1.y >= r.bottom) return 0;
      enterBottom = true;
      break;
  }

  // The entry is the last window edge crossed on the way in, the exit the
  // first crossed on the way out (or P1 itself when it lies inside).
  const double dx = double(p1.x - p0.x), dy = double(p1.y - p0.y);
  Fraction enter{0, 1}, leave{1, 1};
  Edge in = Edge::kNone, outEdge = Edge::kNone;
  auto consider = [](bool when, Fraction t, Edge edge, Fraction& best, Edge& bestEdge, bool later) {
    if (!when) return;
    if (bestEdge == Edge::kNone ? true : (later ? best < t : t < best)) {
      best = t;
      bestEdge = edge;
    }
  };
  consider(enterLeft, Along(double(r.left - p0.x), dx), Edge::kLeft, enter, in, true);
  consider(enterTop, Along(double(r.top - p0.y), dy), Edge::kTop, enter, in, true);
  consider(enterBottom, Along(double(r.bottom - p0.y), dy), Edge::kBottom, enter, in, true);
  consider(p1.x > r.right, Along(double(r.right - p0.x), dx), Edge::kRight, leave, outEdge, false);
  consider(p1.y < r.top, Along(double(r.top - p0.y), dy), Edge::kTop, leave, outEdge, false);
  consider(p1.y > r.bottom, Along(double(r.bottom - p0.y), dy), Edge::kBottom, leave, outEdge, false);
  if (leave < enter) return 0;

  out.from = in == Edge::kNone ? Inside(p0) : OnEdge(in, p0, dx, dy, r);
  out.to = outEdge == Edge::kNone ? Inside(p1) : OnEdge(outEdge, p0, dx, dy, r);
  return result(1);
}

WidePoint Wide(SurfacePoint p) { return WidePoint{p.x, p.y}; }

}  // namespace

int ClipLineToRect(const SurfaceLine& line, const SurfaceRect& r, SurfaceLine& visible) {
  return ClipWideLine(Wide(line.from), Wide(line.to), r, visible);
}

int ClipLineToRectOffset(const SurfaceLine& line, SurfacePoint origin, const SurfaceRect& rect,
                         SurfaceLine& visible) {
  const WidePoint o = Wide(origin);
  const WidePoint from{line.from.x - o.x, line.from.y - o.y}, to{line.to.x - o.x, line.to.y - o.y};
  return ClipWideLine(from, to, rect, visible);
}

int AppendClipPoint(int32_t x, int32_t y, ClipPointList& list) {
  if (list.points == nullptr || list.count >= list.capacity) return 0;
  list.points[list.count++] = SurfacePoint{x, y};
  return 1;
}

namespace {

enum class Span { kOutside, kInside, kCrossing };

// How an edge's range on one axis lies against the rectangle's sides.
Span Classify(int32_t a, int32_t b, int32_t lo, int32_t hi) {
  const int32_t from = std::min(a, b), to = std::max(a, b);
  if (to < lo || from > hi) return Span::kOutside;
  if (from > lo && to < hi) return Span::kInside;
  return Span::kCrossing;
}

constexpr double kFar = 1e30;

// The Liang-Barsky step of one edge that touches or crosses a side. In
// double: every point it appends lies on the rectangle or inside it, whatever
// the distance of the edge's ends, and is clamped into it against rounding.
bool ClipEdge(SurfacePoint p0, SurfacePoint p1, const SurfaceRect& r, ClipPointList& list) {
  auto append = [&](double x, double y) {
    return AppendClipPoint(InSpan(x, r.left, r.right), InSpan(y, r.top, r.bottom), list) != 0;
  };
  const double x0 = double(p0.x), y0 = double(p0.y);
  const double dx = double(p1.x) - x0, dy = double(p1.y) - y0;
  double xIn, xOut, yIn, yOut;
  if (dx > 0 || (dx == 0 && p0.x > r.right)) {
    xIn = double(r.left);
    xOut = double(r.right);
  } else {
    xIn = double(r.right);
    xOut = double(r.left);
  }
  if (dy > 0 || (dy == 0 && p0.y > r.bottom)) {
    yIn = double(r.top);
    yOut = double(r.bottom);
  } else {
    yIn = double(r.bottom);
    yOut = double(r.top);
  }
  const double tOutX = dx != 0 ? (xOut - x0) / dx : (p0.x >= r.left && p0.x <= r.right ? kFar : -kFar);
  const double tOutY = dy != 0 ? (yOut - y0) / dy : (p0.y >= r.top && p0.y <= r.bottom ? kFar : -kFar);
  const double tOut1 = std::min(tOutX, tOutY), tOut2 = std::max(tOutX, tOutY);
  if (tOut2 <= 0) return true;

  const double tInX = dx != 0 ? (xIn - x0) / dx : -kFar;
  const double tInY = dy != 0 ? (yIn - y0) / dy : -kFar;
  const double tIn2 = std::max(tInX, tInY);
  if (tOut1 < tIn2) {
    // No visible part: the edge passes a corner region, whose corner turns
    // the clipped ring.
    if (tOut1 > 0 && tOut1 <= 1) {
      if (!(tInX < tInY ? append(xOut, yIn) : append(xIn, yOut))) return false;
    }
  } else if (tOut1 > 0 && tIn2 <= 1) {
    if (tIn2 > 0 && !append(x0 + tIn2 * dx, y0 + tIn2 * dy)) return false;
    if (tOut1 < 1) {
      if (!append(x0 + tOut1 * dx, y0 + tOut1 * dy)) return false;
    } else if (!append(double(p1.x), double(p1.y))) {
      return false;
    }
  }
  if (tOut2 <= 1 && !append(xOut, yOut)) return false;
  return true;
}

}  // namespace

int ClipPolylineToRect(const MapPolygon& polygon, const SurfaceRect& r, ClipPointList& list) {
  list.count = 0;
  if (polygon.vertices == nullptr || list.points == nullptr) return polygon.count == 0 ? 1 : 0;
  for (uint16_t e = 0; e < polygon.count; ++e) {
    const SurfacePoint p0 = polygon.vertices[e], p1 = polygon.vertices[e + 1];
    const Span xs = Classify(p0.x, p1.x, r.left, r.right);
    const Span ys = Classify(p0.y, p1.y, r.top, r.bottom);
    if (xs == Span::kInside && ys == Span::kInside) {
      if (!AppendClipPoint(p1.x, p1.y, list)) return 0;
      continue;
    }
    if (xs != Span::kCrossing && ys != Span::kCrossing) continue;
    if (!ClipEdge(p0, p1, r, list)) return 0;
  }
  if (list.count > 0) list.points[list.count] = list.points[0];
  return 1;
}

}  // namespace ostrel
