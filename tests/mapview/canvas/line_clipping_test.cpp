// The clippers: the line clipper's region cases and rejections, cross-checked
// against a plain outcode clipper; the polygon clipper's areas against
// Shapely's intersections (polygon_clip_cases.inc) and its capacity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "mapview/canvas/line_clipping.h"

namespace ostrel {
namespace {

// The fields run left, right, top, bottom, and the edges are inclusive: x 239 and y 319 still
// belong to the rectangle.
constexpr SurfaceRect kScreen{0, 239, 0, 319};
// The largest 32-bit value. Its negative also fits, but the distance between the two, 4294967294,
// does not, so cases built on it need wider arithmetic in the clipper.
constexpr int32_t kFar = 2147483647;

TEST(ClipLineTest, RegionCasesAndRejections) {
  // A missing visible line means the clipper must return 0. Crossing points are truncated: the
  // line leaving right from (200, 100) with slope 1/2 reaches x 239 at y 119.5, expected as 119;
  // the one from (100, 400) to (110, 300) reaches y 319 at x 108.1, expected as 108.
  struct Case {
    const char* name;
    SurfaceLine line;
    std::optional<SurfaceLine> visible;
  } cases[] = {
      {"inside", {{10, 10}, {20, 30}}, SurfaceLine{{10, 10}, {20, 30}}},
      {"inside, leaving right", {{200, 100}, {300, 150}}, SurfaceLine{{200, 100}, {239, 119}}},
      {"above and left, through the corner", {{-10, -10}, {10, 10}}, SurfaceLine{{0, 0}, {10, 10}}},
      {"above", {{100, -20}, {120, 20}}, SurfaceLine{{110, 0}, {120, 20}}},
      {"left", {{-20, 100}, {20, 140}}, SurfaceLine{{0, 120}, {20, 140}}},
      {"left, horizontal", {{-10, 5}, {10, 5}}, SurfaceLine{{0, 5}, {10, 5}}},
      {"below and left", {{-10, 330}, {30, 290}}, SurfaceLine{{1, 319}, {30, 290}}},
      {"below", {{100, 400}, {110, 300}}, SurfaceLine{{108, 319}, {110, 300}}},
      {"left, out through the top", {{-10, 20}, {20, -10}}, SurfaceLine{{0, 10}, {10, 0}}},
      {"given right to left", {{10, 10}, {-10, -10}}, SurfaceLine{{10, 10}, {0, 0}}},
      {"right of the rectangle", {{300, 10}, {310, 20}}, std::nullopt},
      {"above and left, ends left", {{-10, -10}, {-5, 50}}, std::nullopt},
      {"above, stays above", {{100, -20}, {150, -5}}, std::nullopt},
      {"left, stays left", {{-10, 50}, {-2, 100}}, std::nullopt},
      {"below and left, stays below", {{-10, 330}, {50, 325}}, std::nullopt},
      {"below, stays below", {{100, 400}, {120, 330}}, std::nullopt},
      {"passes the top-left corner", {{-10, 5}, {10, -15}}, std::nullopt},
      {"vertical on the left edge", {{0, -5}, {0, 400}}, SurfaceLine{{0, 0}, {0, 319}}},
      // Ends as far apart as 32 bits allow.
      {"from the far top-left to the far bottom-right", {{-kFar, -kFar}, {kFar, kFar}}, SurfaceLine{{0, 0}, {239, 239}}},
      {"from the far bottom-right to the far top-left", {{kFar, kFar}, {-kFar, -kFar}}, SurfaceLine{{239, 239}, {0, 0}}},
      {"far ends, slope -1, through the left and right edges", {{-2147483000, 2147483300}, {2147483300, -2147483000}},
       SurfaceLine{{0, 300}, {239, 61}}},
      {"from inside to the far corner", {{100, 100}, {kFar, kFar}}, SurfaceLine{{100, 100}, {239, 239}}},
      {"vertical over the whole range", {{5, INT32_MIN}, {5, INT32_MAX}}, SurfaceLine{{5, 0}, {5, 319}}},
      {"horizontal over the whole range", {{INT32_MIN, 7}, {INT32_MAX, 7}}, SurfaceLine{{0, 7}, {239, 7}}},
      {"far above, the whole width", {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN + 1}}, std::nullopt},
      {"far left, steep, passing beside", {{-kFar, -kFar}, {-kFar + 1000, kFar}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Starts from points that no case expects, so an accepted line whose output was not written
    // fails the comparison.
    SurfaceLine out{{-99, -99}, {-99, -99}};
    const int result = ClipLineToRect(c.line, kScreen, out);
    EXPECT_EQ(result, c.visible ? 1 : 0) << c.name;
    if (c.visible && result) {
      // The order of the ends counts as well: a line given right to left must come back right to
      // left.
      EXPECT_EQ(out, *c.visible) << c.name << ": " << out.from.x << "," << out.from.y << " " << out.to.x << ","
                                 << out.to.y;
    }
  }
}

TEST(ClipLineTest, OffsetClipsTheMovedLineAndKeepsItMoved) {
  SurfaceLine out;
  // The origin is subtracted before clipping: (90, 105)-(110, 105) less (100, 100) is (-10,
  // 5)-(10, 5), cut to x 0..10. The result stays relative to the origin and is not moved back.
  ASSERT_EQ(ClipLineToRectOffset({{90, 105}, {110, 105}}, {100, 100}, kScreen, out), 1);
  EXPECT_EQ(out, (SurfaceLine{{0, 5}, {10, 5}}));
  // Moved by an origin at the other end of the 32-bit range.
  ASSERT_EQ(ClipLineToRectOffset({{INT32_MIN, 5}, {INT32_MIN + 100, 5}}, {INT32_MIN, 0}, kScreen, out), 1);
  // INT32_MIN less itself is 0 and the other end becomes 100, so the moved line lies inside
  // although its input was at the far end of the range.
  EXPECT_EQ(out, (SurfaceLine{{0, 5}, {100, 5}}));
  // The first end moves to 0 and the second to 4294967294, beyond 32 bits, so the moved
  // coordinates have to be held in a wider type for the diagonal to come out right.
  ASSERT_EQ(ClipLineToRectOffset({{-kFar, -kFar}, {kFar, kFar}}, {-kFar, -kFar}, kScreen, out), 1);
  EXPECT_EQ(out, (SurfaceLine{{0, 0}, {239, 239}}));
  // The moved x is 4294967294, far right of the rectangle, so the line is rejected.
  EXPECT_EQ(ClipLineToRectOffset({{kFar, 10}, {kFar, 20}}, {-kFar, 0}, kScreen, out), 0);
}

// Cohen-Sutherland on real numbers: the exact visible piece.
struct RealLine {
  double x0, y0, x1, y1;
};
// Moves one outside end at a time onto an edge it lies beyond and classifies it again. It stops
// when both ends are inside, or when they share an outside bit and the line cannot enter the
// rectangle.
std::optional<RealLine> OutcodeClip(RealLine l, const SurfaceRect& r) {
  // One bit per edge: 1 left, 2 right, 4 top, 8 bottom. A point off a corner has two, such as 5
  // for above and left; a point on an edge counts as inside and gives 0.
  auto code = [&](double x, double y) {
    return (x < r.left ? 1 : 0) | (x > r.right ? 2 : 0) | (y < r.top ? 4 : 0) | (y > r.bottom ? 8 : 0);
  };
  int c0 = code(l.x0, l.y0), c1 = code(l.x1, l.y1);
  // The limit on passes keeps rounding from holding the loop open; running out counts as not
  // visible.
  for (int guard = 0; guard < 8; ++guard) {
    if (!(c0 | c1)) return l;
    if (c0 & c1) return std::nullopt;
    const int c = c0 ? c0 : c1;
    double x = 0, y = 0;
    // The division is defined: the ends share no bit at this point, so when one is below the
    // bottom edge the other is not, and their y values differ. The same reasoning covers the other
    // three edges.
    if (c & 8) {
      x = l.x0 + (l.x1 - l.x0) * (r.bottom - l.y0) / (l.y1 - l.y0);
      y = r.bottom;
    } else if (c & 4) {
      x = l.x0 + (l.x1 - l.x0) * (r.top - l.y0) / (l.y1 - l.y0);
      y = r.top;
    } else if (c & 2) {
      y = l.y0 + (l.y1 - l.y0) * (r.right - l.x0) / (l.x1 - l.x0);
      x = r.right;
    } else {
      y = l.y0 + (l.y1 - l.y0) * (r.left - l.x0) / (l.x1 - l.x0);
      x = r.left;
    }
    // c was taken from c0 whenever c0 was nonzero, so equality means the first end was the one
    // moved.
    if (c == c0) {
      l.x0 = x, l.y0 = y, c0 = code(x, y);
    } else {
      l.x1 = x, l.y1 = y, c1 = code(x, y);
    }
  }
  return std::nullopt;
}

TEST(ClipLineTest, AgreesWithAnOutcodeClipperOnManyLines) {
  uint32_t seed = 12345;
  // A fixed seed and a plain linear recurrence give the same lines on each run. The unsigned
  // arithmetic wraps by definition, the low 8 bits are dropped before the remainder is taken, and
  // both lo and hi can occur.
  auto next = [&](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
  };
  // The left and top edges are not 0, so a clipper that took them as 0 would be caught here.
  const SurfaceRect rect{20, 200, 30, 280};
  int visibleCount = 0;
  for (int i = 0; i < 20000; ++i) {
    // The ranges reach well past the rectangle on its four sides. Braced initialisers are
    // evaluated left to right, so the order of the next() calls, and with it each line, is fixed.
    const SurfaceLine line{{next(-200, 420), next(-200, 500)}, {next(-200, 420), next(-200, 500)}};
    SurfaceLine ours;
    const int result = ClipLineToRect(line, rect, ours);
    const auto exact = OutcodeClip({double(line.from.x), double(line.from.y), double(line.to.x), double(line.to.y)},
                                   rect);
    const double exactLength = exact ? std::hypot(exact->x1 - exact->x0, exact->y1 - exact->y0) : 0;
    if (!result) {
      // Rounding may make the integer clipper miss a line that just cuts a corner, so a rejection
      // is accepted when the exact visible piece is at most 1.5 pixels long.
      EXPECT_LE(exactLength, 1.5) << "rejected a visible line " << line.from.x << "," << line.from.y << " "
                                  << line.to.x << "," << line.to.y;
      continue;
    }
    ++visibleCount;
    ASSERT_TRUE(exact.has_value()) << "accepted an invisible line";
    const double dx = line.to.x - line.from.x, dy = line.to.y - line.from.y, len = std::hypot(dx, dy);
    for (const SurfacePoint& p : {ours.from, ours.to}) {
      EXPECT_TRUE(p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom);
      // The cross product divided by the length is the distance from the infinite line. For a line
      // (0, 0)-(10, 0) and the point (3, 1) it is 10 / 10 = 1.
      const double off = std::abs(dx * (p.y - line.from.y) - dy * (p.x - line.from.x)) / len;
      EXPECT_LE(off, 1.0) << "off the input line";
    }
    // Start is compared with start and end with end, so swapped ends would fail. The 1.5 leaves
    // room for truncation by up to a pixel in both x and y, about 1.41 together.
    EXPECT_LE(std::hypot(ours.from.x - exact->x0, ours.from.y - exact->y0), 1.5);
    EXPECT_LE(std::hypot(ours.to.x - exact->x1, ours.to.y - exact->y1), 1.5);
  }
  // Without this floor the loop could pass with hardly a line accepted, and the checks on accepted
  // lines would have tested little.
  EXPECT_GT(visibleCount, 2000);
}

// The area is the expected size of the clipped polygon; the perimeter sets how far the result may
// differ from it.
struct PolygonClipCase {
  const char* name;
  std::vector<SurfacePoint> vertices;
  double area;
  double perimeter;
};
#include "tests/mapview/polygon_clip_cases.inc"

// Sums the cross products of neighbouring points, which gives twice the signed area; abs() makes
// the winding direction irrelevant. The index wraps at n, so the closing copy is not needed, and n
// of 0 gives 0. Working in double avoids 32-bit overflow.
double ShoelaceArea(const SurfacePoint* p, int n) {
  double twice = 0;
  for (int i = 0; i < n; ++i) {
    const SurfacePoint& a = p[i];
    const SurfacePoint& b = p[(i + 1) % n];
    twice += double(a.x) * b.y - double(b.x) * a.y;
  }
  return std::abs(twice) / 2;
}

TEST(ClipPolygonTest, AreasMatchShapelysIntersections) {
  for (const PolygonClipCase& c : kPolygonClipCases) {
    std::vector<SurfacePoint> ring = c.vertices;
    // The polygon's count leaves out the closing vertex but its array must contain it: a square is
    // passed as count 4 with 5 points.
    ring.push_back(ring.front());
    std::vector<SurfacePoint> out(200);
    // The capacity is one less than the buffer, because the closing copy goes into the slot after
    // the last counted point. Here 199 points may be stored in 200 slots.
    ClipPointList list{0, out.data(), uint16_t(out.size() - 1)};
    ASSERT_EQ(ClipPolylineToRect(MapPolygon{uint16_t(c.vertices.size()), ring.data()}, kClipCaseRect, list), 1)
        << c.name;
    const double area = ShoelaceArea(list.points, list.count);
    // Truncated crossing points move each output point by less than a pixel.
    EXPECT_NEAR(area, c.area, c.perimeter + 1) << c.name;
    for (int i = 0; i < list.count; ++i) {
      EXPECT_TRUE(list.points[i].x >= kClipCaseRect.left && list.points[i].x <= kClipCaseRect.right &&
                  list.points[i].y >= kClipCaseRect.top && list.points[i].y <= kClipCaseRect.bottom)
          << c.name << " point " << i;
    }
    // The closing copy sits at index count and is not itself counted. An empty result has no first
    // point to compare.
    if (list.count > 0) {
      EXPECT_EQ(list.points[list.count], list.points[0]) << "closed";
    }
  }
}

// Vertices as far apart as 32 bits allow clip like near ones: the square
// around everything leaves the whole rectangle, the triangle below its
// diagonal the part on and below the line y = x.
TEST(ClipPolygonTest, FarVerticesAreClippedLikeNearOnes) {
  // Areas are measured between coordinates, so the whole rectangle is 239 * 319 = 76241. The
  // diagonal cuts off a triangle with sides of 239, leaving 47680.5. The wedge keeps what lies
  // between y = x and y = 100, which is 5000.
  struct Case {
    const char* name;
    std::vector<SurfacePoint> vertices;
    double area;
  } cases[] = {
      {"square around everything", {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}}, 239.0 * 319.0},
      {"triangle below the diagonal", {{-kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}}, 239.0 * 319.0 - 239.0 * 239.0 / 2},
      {"thin wedge from far away", {{INT32_MIN, INT32_MIN}, {100, 100}, {INT32_MIN, 100}}, 100.0 * 100.0 / 2},
  };
  for (const Case& c : cases) {
    std::vector<SurfacePoint> ring = c.vertices;
    ring.push_back(ring.front());
    std::vector<SurfacePoint> out(64);
    ClipPointList list{0, out.data(), uint16_t(out.size() - 1)};
    ASSERT_EQ(ClipPolylineToRect(MapPolygon{uint16_t(c.vertices.size()), ring.data()}, kScreen, list), 1) << c.name;
    // The tolerance is the rectangle's own perimeter, 1116, since a crossing point moved by up to
    // a pixel shifts the area by at most about a pixel along the boundary.
    EXPECT_NEAR(ShoelaceArea(list.points, list.count), c.area, 2.0 * (239 + 319)) << c.name;
    for (int i = 0; i < list.count; ++i) {
      EXPECT_TRUE(list.points[i].x >= 0 && list.points[i].x <= 239 && list.points[i].y >= 0 && list.points[i].y <= 319)
          << c.name << " point " << i;
    }
  }
}

TEST(ClipPolygonTest, CapacityEndsClippingWithTheFirstPointsKept) {
  const SurfacePoint square[5] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}};
  SurfacePoint out[5];
  // Capacity 4 in a buffer of 5: the four corners fit exactly and the fifth slot takes the closing
  // copy.
  ClipPointList list{0, out, 4};
  ASSERT_EQ(ClipPolylineToRect(MapPolygon{4, square}, kScreen, list), 1);
  EXPECT_EQ(list.count, 4);
  // The list begins with the square's second corner and ends with its first, as if each edge had
  // added its end point.
  EXPECT_EQ(out[0], (SurfacePoint{50, 10}));
  EXPECT_EQ(out[3], (SurfacePoint{10, 10}));
  EXPECT_EQ(out[4], out[0]) << "the closing copy after the last point";

  SurfacePoint small[4] = {};
  const SurfacePoint sentinel{-7, -7};
  // Marks the slot just past the capacity, so that a write there would be seen.
  small[3] = sentinel;
  ClipPointList three{0, small, 3};
  // Three of the four corners fit. The call reports 0, yet the three already stored stay in the
  // list and the count remains 3.
  EXPECT_EQ(ClipPolylineToRect(MapPolygon{4, square}, kScreen, three), 0);
  EXPECT_EQ(three.count, 3);
  EXPECT_EQ(small[2], (SurfacePoint{10, 50}));
  EXPECT_EQ(small[3], sentinel) << "no closing copy when the list filled up";

  // The list is still full from the call above, so another point is refused.
  EXPECT_EQ(AppendClipPoint(1, 2, three), 0);
  // There is room for three points by the count, but no array to put them in, so the append is
  // refused as well.
  ClipPointList none{0, nullptr, 3};
  EXPECT_EQ(AppendClipPoint(1, 2, none), 0);
}

}  // namespace
}  // namespace ostrel
