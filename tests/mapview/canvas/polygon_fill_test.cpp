// Polygon filling against a plain even-odd rasteriser that samples pixel
// centres: the two may differ only along the edges. Plus the counts, ring
// breaks, flat polygons, thin spans and the fill style's raster mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mapview/canvas/polygon_fill.h"
#include "tests/mapview/canvas_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::CanvasTest;
using testing::kPi;

// Fills polygons on the map canvas and judges the result from the pixels. The fixture clears the
// canvas and sets the fill style, Fill passes a vertex list on, and the tests read the canvas back
// by count, at chosen points or against a reference. A polygon is one flat vertex list: a ring
// closes by repeating its first vertex, and kRingBreak separates rings. Fills stay on the canvas
// until it is repainted, which matters to tests that draw more than once.
constexpr int kFill = 7;

// Whether (px, py) lies inside the rings by the even-odd rule.
bool InsideEvenOdd(const std::vector<SurfacePoint>& v, double px, double py) {
  bool inside = false;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    const SurfacePoint a = v[i], b = v[i + 1];
    if (a.x == kRingBreak || b.x == kRingBreak) continue;
    // Toggles for each edge crossed to the right of the point. The strict comparison at both ends
    // drops level edges, so b.y - a.y is never zero here.
    if ((a.y > py) != (b.y > py) && px < a.x + double(b.x - a.x) * (py - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// Skips breaks as above; a list without edges gives 1e9, which fails the near-edge bound.
double DistanceToEdges(const std::vector<SurfacePoint>& v, double px, double py) {
  double best = 1e9;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    const SurfacePoint a = v[i], b = v[i + 1];
    if (a.x == kRingBreak || b.x == kRingBreak) continue;
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // The projection onto the edge's line, held to 0..1 so that a point past an end measures to
    // that vertex. A repeated vertex has length zero and takes t = 0 instead of dividing by zero.
    const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)));
  }
  return best;
}

class PolygonFillTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Paint(0, 0, 511, 1023, 0);
    SetCurrentSurface(kSurfaceMapImage);
    FillStyle style;
    style.color = kFill;
    SetFillStyle(style);
  }
  // The polygon only points at v's storage, so v must outlive the call. The count is cut to 16
  // bits, so lists must stay below 65536 vertices.
  static int Fill(const std::vector<SurfacePoint>& v) { return FillMapPolygon(MapPolygon{uint16_t(v.size()), v.data()}); }

  // Every pixel where the fill and the reference differ lies within two
  // pixels of an edge; most pixels agree.
  void ExpectLikeReference(const std::vector<SurfacePoint>& v) {
    // Needs a canvas free of kFill, since older filled pixels would count as differences. A failed
    // ASSERT leaves this helper only, not the calling test.
    ASSERT_EQ(Fill(v), 1);
    int inside = 0, differing = 0;
    for (int y = 0; y < 384; ++y) {
      for (int x = 0; x < 384; ++x) {
        const bool ref = InsideEvenOdd(v, x + 0.5, y + 0.5);
        const bool ours = At(x, y) == Logical(kFill);
        inside += ref;
        if (ref == ours) continue;
        ++differing;
        EXPECT_LE(DistanceToEdges(v, x + 0.5, y + 0.5), 2.0) << x << "," << y << (ours ? " filled" : " missing");
      }
    }
    // Rules out a shape that the reference sees as empty. The limit after it is a quarter of the
    // area plus ten: 5650 pixels inside allow fewer than 1422 differences.
    EXPECT_GT(inside, 0);
    EXPECT_LT(differing, inside / 4 + 10);
  }
};

TEST_F(PolygonFillTest, ShapesMatchAnEvenOddRasteriserAwayFromTheirEdges) {
  ExpectLikeReference({{20, 20}, {120, 30}, {90, 140}, {20, 20}});
  Paint(0, 0, 511, 1023, 0);
  ExpectLikeReference({{200, 10}, {380, 10}, {380, 60}, {250, 60}, {250, 120}, {380, 120}, {380, 170},
                       {200, 170}, {200, 10}});  // concave
  Paint(0, 0, 511, 1023, 0);
  std::vector<SurfacePoint> star;
  for (int i = 0; i <= 10; ++i) {
    const double a = kPi * i / 5, r = i % 2 ? 40 : 110;
    star.push_back({int32_t(190 + std::lround(r * std::cos(a))), int32_t(250 + std::lround(r * std::sin(a)))});
  }
  star.back() = star.front();
  ExpectLikeReference(star);
}

TEST_F(PolygonFillTest, RingsAreSeparatedByBreaksAndHolesStayEmpty) {
  const std::vector<SurfacePoint> rings = {{10, 10},  {200, 10},          {200, 200}, {10, 200},
                                           {10, 10},  {kRingBreak, kRingBreak}, {60, 60}, {150, 60},
                                           {150, 150}, {60, 150},         {60, 60},   {kRingBreak, kRingBreak},
                                           {250, 250}, {300, 250},        {300, 300}, {250, 300},
                                           {250, 250}};
  ExpectLikeReference(rings);
  EXPECT_EQ(At(100, 100), Logical(0)) << "the hole";
  // The point is on the straight line from (60, 60), where the second ring ends, to (250, 250),
  // where the third begins.
  EXPECT_EQ(At(225, 225), Logical(0)) << "no edge joins the rings";
  EXPECT_EQ(At(275, 275), Logical(kFill));
}

TEST_F(PolygonFillTest, CountsOutsideTheTableAndFlatPolygonsAreNotFilled) {
  std::vector<SurfacePoint> two = {{10, 10}, {50, 50}};
  EXPECT_EQ(Fill(two), 0);
  std::vector<SurfacePoint> flat = {{10, 50}, {100, 50}, {40, 50}, {10, 50}};
  EXPECT_EQ(Fill(flat), 0);
  std::vector<SurfacePoint> circle;
  for (int i = 0; i < 5001; ++i) {
    const double a = 2 * kPi * i / 5000;
    circle.push_back({int32_t(190 + std::lround(150 * std::cos(a))), int32_t(190 + std::lround(150 * std::sin(a)))});
  }
  std::vector<SurfacePoint> tooMany = circle;
  // Doubling the first vertex leaves the outline as it was, so only the count can decide the
  // refusal.
  tooMany.insert(tooMany.begin(), circle.front());
  EXPECT_EQ(Fill(tooMany), 0) << "5002 vertices";
  // Checked before the accepted circle is drawn: none of the three refused polygons may leave a
  // pixel.
  EXPECT_EQ(Count(Logical(kFill), 0, 0, 383, 383), 0);
  EXPECT_EQ(Fill(circle), 1) << "5001 vertices";
  EXPECT_EQ(At(190, 190), Logical(kFill));
  // The disc's area is about 70686 pixels; the tolerance is one and a half pixels along a
  // circumference of about 942, or 1414.
  EXPECT_NEAR(Count(Logical(kFill), 0, 0, 383, 383), kPi * 150 * 150, 2 * kPi * 150 * 1.5);
}

TEST_F(PolygonFillTest, VerticesOutsideTheSurfaceAreClampedIntoIt) {
  EXPECT_EQ(Fill({{-100, -100}, {1000, -100}, {1000, 1000}, {-100, 1000}, {-100, -100}}), 1);
  EXPECT_EQ(Count(Logical(kFill), 384, 0, 511, 1023), 0);
  EXPECT_GT(Count(Logical(kFill), 0, 0, 383, 383), 380 * 380);
}

TEST_F(PolygonFillTest, ThinSpansDecideTheOnePixelApex) {
  const std::vector<SurfacePoint> diamond = {{50, 20}, {70, 40}, {50, 60}, {30, 40}, {50, 20}};
  Fill(diamond);
  EXPECT_EQ(At(50, 60), Logical(0));
  SetFillThinSpans(true);
  // Draws over the first fill without repainting; (50, 60) was just checked empty, so its colour
  // must come from this pass.
  Fill(diamond);
  SetFillThinSpans(false);
  EXPECT_EQ(At(50, 60), Logical(kFill));
}

// A ring whose vertices all lie in one row has no edge to scan: with thin
// spans on it fills that row from its leftmost to its rightmost vertex
// (beside the other rings of its polygon), with them off nothing, as before.
TEST_F(PolygonFillTest, ThinSpansFillARingFlatterThanAPixelAcrossItsRow) {
  struct Case {
    const char* name;
    std::vector<SurfacePoint> polygon;
    int row, left, right;  // the flat ring's span
  };
  const SurfacePoint kBreak{kRingBreak, kRingBreak};
  // In the last two cases the flat span starts at x = 100, right of the other ring's 10 to 60, so
  // the two are counted apart.
  const std::vector<Case> cases = {
      {"a flat quadrilateral", {{40, 100}, {110, 100}, {110, 100}, {40, 100}, {40, 100}}, 100, 40, 110},
      {"vertices out of order", {{90, 7}, {20, 7}, {150, 7}, {60, 7}, {90, 7}}, 7, 20, 150},
      {"two vertices", {{300, 383}, {383, 383}, {300, 383}}, 383, 300, 383},
      {"one pixel", {{5, 0}, {5, 0}, {5, 0}}, 0, 5, 5},
      {"beside a ring with edges",
       {{10, 200}, {60, 200}, {60, 260}, {10, 260}, {10, 200}, kBreak, {100, 230}, {170, 230}, {100, 230}},
       230, 100, 170},
      {"after a ring with edges",
       {{100, 230}, {170, 230}, {100, 230}, kBreak, {10, 200}, {60, 200}, {60, 260}, {10, 260}, {10, 200}},
       230, 100, 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool thin : {false, true}) {
      Paint(0, 0, 511, 1023, 0);
      SetFillThinSpans(thin);
      Fill(c.polygon);
      SetFillThinSpans(false);
      // Both ends count: 20 to 150 makes 131 pixels.
      const int span = c.right - c.left + 1;
      EXPECT_EQ(Count(Logical(kFill), c.left, c.row, c.right, c.row), thin ? span : 0) << (thin ? "thin" : "plain");
      // Nothing else but the other ring.
      EXPECT_EQ(Count(Logical(kFill), 0, 0, 383, 383) - Count(Logical(kFill), c.left, c.row, c.right, c.row) -
                    Count(Logical(kFill), 10, 201, 60, 260),
                0);
    }
  }
  // Alone a flat ring makes no edge: the fill reports it only with thin spans.
  const std::vector<SurfacePoint> flat = {{10, 50}, {100, 50}, {40, 50}, {10, 50}};
  EXPECT_EQ(Fill(flat), 0);
  SetFillThinSpans(true);
  EXPECT_EQ(Fill(flat), 1);
  SetFillThinSpans(false);
}

TEST_F(PolygonFillTest, FillStyleRasterModeApplies) {
  Paint(0, 0, 383, 383, 4);
  const std::vector<gdi::Pixel> before = Pixels(0, 0, 100, 100);
  FillStyle style;
  style.color = kFill;
  style.rasterMode = 3;
  SetFillStyle(style);
  const std::vector<SurfacePoint> shape = {{10, 10}, {90, 20}, {50, 95}, {10, 10}};
  Fill(shape);
  EXPECT_NE(Pixels(0, 0, 100, 100), before);
  EXPECT_GT(Count(Logical(4), 10, 11, 90, 11), 0);
  // Row 11 has 81 pixels from 10 to 90; a second XOR would turn them all back to colour 4 and the
  // count would reach 81.
  EXPECT_LT(Count(Logical(4), 10, 11, 90, 11), 81) << "the last filled row is XORed once, not twice";
  Fill(shape);
  EXPECT_EQ(Pixels(0, 0, 100, 100), before) << "an XOR fill drawn twice is gone";
}

}  // namespace
}  // namespace ostrel
