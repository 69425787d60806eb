// The map transform: its edge cases, singular input, the visible and fitted
// rectangles, rotation, the latitude correction and the elevation link.
// Expected values come from plain geometry written here, not from the
// transform's own formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mapview/view/map_transform.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::kPi;
using testing::Radians;
// Expected sizes below take the width as Right minus Left, 383 pixels, so the middle of the
// rectangle is 191.5, half a pixel from the (191, 191) that NorthUp pins.
constexpr ImageRect kImage{0, 0, 383, 383};

// North up, scale pixels per degree, the map point (lon, -lat) at (191, 191).
MapTransform NorthUp(double lon, double lat, double scale) {
  MapTransform t;
  // Map Y grows downwards like screen Y, so a latitude goes in with its sign turned: 47.3 north is
  // Y = -47.3. The last argument 0 reads the scale as pixels per map unit; 1 would read it as map
  // units per pixel.
  t.SetScaleAndCentre(191, 191, lon, -lat, scale, 0);
  return t;
}

// Turned by angle radians (clockwise as seen) about the image centre.
MapTransform Turned(double lon, double lat, double scale, double angle) {
  MapTransform t = NorthUp(lon, lat, scale);
  // The pivot is the pixel that NorthUp pinned, so (lon, -lat) still shows at (191, 191) after the
  // turn and tests can rely on that point for any angle.
  t.RotateAbout({191, 191}, angle);
  return t;
}

// The turn of 0.3 makes the four linear coefficients differ from zero, so a setter that clears or
// overwrites one of them on failure shows up in a Snapshot comparison.
MapTransform ValidSample() { return Turned(8.5, 47.3, 1000.0, 0.3); }

// The forward coefficients sit at indices 0 to 5 and the inverse ones at 6 to 11; tests that look
// at one matrix alone rely on this split.
struct Snapshot {
  double v[12];
  explicit Snapshot(const MapTransform& t)
      : v{t.A, t.B, t.C, t.D, t.E, t.F, t.InvA, t.InvB, t.InvC, t.InvD, t.InvE, t.InvF} {}
  bool operator==(const Snapshot& o) const {
    // The comparison is exact, with no tolerance: a failed setter must leave the old values
    // untouched, not recompute them. A NaN makes a snapshot unequal even to itself.
    for (int k = 0; k < 12; ++k)
      if (v[k] != o.v[k]) return false;
    return true;
  }
};

// The edge cases of the transform, one table: what is set up, and what must
// then hold.
TEST(MapTransformTest, EdgeCases) {
  // act sets up a default-constructed transform and check then sees it as const, so a check cannot
  // alter what it is looking at.
  struct Case {
    const char* name;
    std::function<void(MapTransform&)> act;
    std::function<void(const MapTransform&)> check;
  };
  // The screen points form a proper triangle while the map points lie on the line Y = X. The map
  // determinant is 1 * 2 - 2 * 1 = 0, so no affine transform can be solved for.
  const int32_t collinearScreen[6] = {0, 0, 100, 0, 0, 100};
  const double collinearMap[6] = {0, 0, 1, 1, 2, 2};
  const int32_t lineScreen[8] = {0, 0, 10, 0, 0, 10, 10, 10};
  const double lineMap[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  // Static, so that the check lambdas can name it without a capture. It holds what ValidSample
  // gives, which the failing cases start from and must still hold afterwards.
  static const Snapshot before(ValidSample());
  std::vector<Case> cases = {
      {"identity", [](MapTransform& t) { t.SetScaleAndCentre(0, 0, 0.0, 0.0, 1.0, 0); },
       [](const MapTransform& t) {
         EXPECT_EQ(t.MapToScreen(10.0, 20.0), (MapImagePoint{10, 20}));
         MapPoint m = t.ScreenToMap(10, 20);
         EXPECT_EQ(m.X, 10.0);
         EXPECT_EQ(m.Y, 20.0);
         EXPECT_EQ(t.Rotated, 0);
         EXPECT_EQ(t.AxisAligned, 1);
         EXPECT_EQ(t.Scale, 1.0);
       }},
      {"rounding and clamping", [](MapTransform& t) { t.SetScaleAndCentre(0, 0, 0.0, 0.0, 1.0, 0); },
       [](const MapTransform& t) {
         // Halves round away from zero, where rounding to even would give 2 and -2. Results too
         // large are held one short of the 32-bit limits: 2147483646 and -2147483647. Infinity
         // clamps in the same way, while NaN becomes 0.
         EXPECT_EQ(t.MapToScreen(2.5, 0).x, 3);
         EXPECT_EQ(t.MapToScreen(-2.5, 0).x, -3);
         EXPECT_EQ(t.MapToScreen(3e9, 0).x, 2147483646);
         EXPECT_EQ(t.MapToScreen(-3e9, 0).x, -2147483647);
         EXPECT_EQ(t.MapToScreen(0, INFINITY).y, 2147483646);
         EXPECT_EQ(t.MapToScreen(NAN, 0).x, 0);
       }},
      {"quarter turn from two points",
       [](MapTransform& t) { t.SetFromTwoPoints(0, 0, 0, 10, 0.0, 0.0, 1.0, 0.0); },
       [](const MapTransform& t) {
         EXPECT_EQ(t.Valid, 1);
         // Both flags are 1 at once: the map step (1, 0) goes to the screen step (0, 10), so the
         // axes are swapped, yet they still run parallel to the sides of the screen.
         EXPECT_EQ(t.Rotated, 1);
         EXPECT_EQ(t.AxisAligned, 1);
         EXPECT_EQ(t.RotCos + t.RotSin + t.RotSin2 + t.RotCos2, 0.0);
         EXPECT_EQ(t.MapToScreen(1.0, 0.0), (MapImagePoint{0, 10}));
       }},
      {"collinear three points",
       [&](MapTransform& t) {
         t = ValidSample();
         t.SetFromThreePoints(collinearScreen, collinearMap);
       },
       [](const MapTransform& t) {
         EXPECT_EQ(t.Valid, 0);
         EXPECT_TRUE(Snapshot(t) == before);
         // The kept coefficients would put this point at (191, 191). The zero point shows that
         // MapToScreen goes by Valid and not by the numbers still stored.
         EXPECT_EQ(t.MapToScreen(8.5, -47.3), (MapImagePoint{}));
       }},
      {"four points on a line",
       [&](MapTransform& t) {
         t = ValidSample();
         // With four points the work goes to the least-squares fit instead of the three-point
         // solution, and points on one line must be refused there too, again without touching the
         // old coefficients.
         SetTransformFromControlPoints(t, lineScreen, lineMap, 4);
       },
       [](const MapTransform& t) {
         EXPECT_EQ(t.Valid, 0);
         EXPECT_TRUE(Snapshot(t) == before);
       }},
      {"ScaleBy(0)",
       [](MapTransform& t) {
         t = ValidSample();
         // A zero factor is refused before anything changes: the call returns 0 and the view stays
         // valid, unlike the failed setters above, which clear Valid.
         EXPECT_EQ(t.ScaleBy(0.0), 0);
       },
       [](const MapTransform& t) {
         EXPECT_EQ(t.Valid, 1);
         EXPECT_TRUE(Snapshot(t) == before);
       }},
      {"one control point",
       [](MapTransform& t) {
         const int32_t s[2] = {191, 191};
         const double m[2] = {8.5, -47.3};
         // One point fixes a position but neither scale nor turn, so the scale is taken as 1. One
         // map unit further in X and Y is then one pixel further, (192, 192).
         SetTransformFromControlPoints(t, s, m, 1);
       },
       [](const MapTransform& t) {
         EXPECT_EQ(t.Scale, 1.0);
         EXPECT_EQ(t.MapToScreen(9.5, -46.3), (MapImagePoint{192, 192}));
       }},
      {"no control points", [](MapTransform& t) { SetTransformFromControlPoints(t, nullptr, nullptr, 0); },
       [](const MapTransform& t) { EXPECT_EQ(t.Valid, 0); }},
      {"scale in map units per pixel", [](MapTransform& t) { t.SetScaleAndCentre(10, 20, 1.0, 2.0, 0.25, 1); },
       [](const MapTransform& t) {
         // 0.25 map units per pixel is 4 pixels per unit: 10 + (2 - 1) * 4 = 14 and 20 + (3 - 2) *
         // 4 = 24.
         EXPECT_EQ(t.MapToScreen(2.0, 3.0), (MapImagePoint{14, 24}));
         // A pixel distance is converted without the offset of the view: 8 * 0.25 = 2 and -4 *
         // 0.25 = -1, wherever the map is centred.
         EXPECT_EQ(t.PixelsToMapUnits(8, -4).X, 2.0);
         EXPECT_EQ(t.PixelsToMapUnits(8, -4).Y, -1.0);
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh transform for each case keeps the flags and coefficients of one case from reaching
    // the next.
    MapTransform t;
    c.act(t);
    c.check(t);
  }
}

TEST(MapTransformTest, ResetGivesTheNewTransform) {
  MapTransform t = ValidSample();
  // Moved away from its default first, so that the 1.0 expected below can come from nothing but
  // the reset.
  t.UnitFactorX = 35.99280143971205;
  ResetMapTransform(t);
  EXPECT_EQ(t.AxisAligned, 1);
  EXPECT_EQ(t.UnitFactorX, 1.0);
  EXPECT_EQ(t.MetricFactor, 1.0);
  EXPECT_EQ(t.StepX, 0.1);
  EXPECT_EQ(t.StepY, 0.1);
  // A reset transform is not usable yet: its factors and steps have working defaults, but Valid
  // stays 0 until a setter supplies a matrix.
  EXPECT_EQ(t.Valid, 0);
  EXPECT_EQ(t.A, 0.0);
  EXPECT_EQ(t.ViewScale, 0.0);
  EXPECT_EQ(t.ElevationLayer, nullptr);
}

TEST(MapTransformTest, CosineOfDegreesFromTheTable) {
  struct Case {
    // The degree is rounded to a whole number, the sign of the cosine is dropped and the result is
    // held at cos 87° or more: -45.4 counts as 45, 135 gives the same value as 45, 359.6 counts as
    // 360, and 89 and 90 both give 0.05233595624.
    double y, expected;
  } cases[] = {{-45.4, 0.7071067812}, {135, 0.7071067812}, {90, 0.05233595624},
               {89, 0.05233595624}, {0.4, 1.0},          {-180, 1.0},
               {359.6, 1.0},        {60, 0.5}};
  for (const Case& c : cases) EXPECT_EQ(CosineOfDegrees(c.y), c.expected) << c.y;
  // Every whole degree: |cos| to 10 significant digits, never below cos 87°.
  for (int deg = -400; deg <= 400; ++deg) {
    double expected = std::max(std::fabs(std::cos(Radians(deg))), std::cos(Radians(87)));
    // Half a unit in the tenth significant digit, which depends on the size of the value: for
    // 0.7071 the floor of the logarithm is -1 and the bound 0.5e-10, for 0.0523 it is -2 and the
    // bound 0.5e-11. The factor on the next line leaves room for rounding in the bound itself.
    double halfLastDigit = 0.5e-9 * std::pow(10.0, std::floor(std::log10(expected)));
    EXPECT_NEAR(CosineOfDegrees(deg), expected, halfLastDigit * (1 + 1e-9)) << deg;
  }
  // Input with no whole degree of its own still gets a defined answer: NaN gives 1.0, and a value
  // beyond the 32-bit integers gives the same as the largest of them.
  EXPECT_EQ(CosineOfDegrees(NAN), 1.0);
  EXPECT_EQ(CosineOfDegrees(1e300), CosineOfDegrees(2147483647.0));
}

// For every kind of singular or non-finite input: Valid 0, and nothing that
// any operation returns is NaN or infinite.
TEST(MapTransformTest, SingularInputLeavesNoNaN) {
  const int32_t collinear[6] = {0, 0, 100, 0, 0, 100};
  const double collinearMap[6] = {1, 1, 2, 2, 4, 4};
  const int32_t many[8] = {0, 0, 10, 0, 0, 10, 10, 10};
  // Four distinct pixels share one map point, so the map side has no extent at all, a stronger
  // degeneracy than points on a line.
  const double sameMap[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  struct Case {
    const char* name;
    std::function<void(MapTransform&)> act;
  } cases[] = {
      {"singular matrix", [](MapTransform& t) { const double r[6] = {1, 2, 0, 2, 4, 0}; t.SetMatrix(r, 0); }},
      {"tiny determinant", [](MapTransform& t) { const double r[6] = {1e-8, 0, 0, 0, 1e-8, 0}; t.SetMatrix(r, 1); }},
      {"NaN matrix", [](MapTransform& t) { const double r[6] = {NAN, 0, 0, 0, 1, 0}; t.SetMatrix(r, 0); }},
      {"infinite matrix", [](MapTransform& t) { const double r[6] = {INFINITY, 0, 0, 0, 1, 0}; t.SetMatrix(r, 1); }},
      {"huge entries", [](MapTransform& t) { const double r[6] = {1e300, 0, 0, 0, 1e-300, 1e300}; t.SetMatrix(r, 0); }},
      {"bad mode", [](MapTransform& t) { const double r[6] = {1, 0, 0, 0, 1, 0}; t.SetMatrix(r, 2); }},
      {"zero scale", [](MapTransform& t) { t.SetScaleAndCentre(191, 191, 8, -47, 0.0, 0); }},
      {"NaN scale", [](MapTransform& t) { t.SetScaleAndCentre(191, 191, 8, -47, NAN, 1); }},
      {"coincident screen points", [](MapTransform& t) { t.SetFromTwoPoints(5, 5, 5, 5, 0, 0, 1, 1); }},
      {"coincident map points", [](MapTransform& t) { t.SetFromTwoPoints(0, 0, 9, 9, 1, 1, 1, 1); }},
      {"collinear map points", [&](MapTransform& t) { t.SetFromThreePoints(collinear, collinearMap); }},
      {"one map point four times", [&](MapTransform& t) { SetTransformFromControlPoints(t, many, sameMap, 4); }},
      {"scaled past the largest double", [](MapTransform& t) { t.ScaleBy(1e300), t.ScaleBy(1e300); }},
      {"scaled to nothing", [](MapTransform& t) { t.ScaleBy(1e-10), t.ScaleBy(1e-10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapTransform t = ValidSample();
    double quant[4] = {0.00001, 0.00001, 0, 0}, extent[4] = {-180, 180, -90, 90};
    // Quantization is set while the view is still valid, so the zero answers of the Quant calls
    // further down do not come from a missing quantization.
    t.SetQuantization(quant, extent);
    c.act(t);
    EXPECT_EQ(t.Valid, 0);
    EXPECT_EQ(t.FastPathUsable, 0);
    // Results are gathered from both directions, including very large arguments such as 1e300,
    // where an unchecked product could overflow to infinity.
    std::vector<double> out;
    for (auto p : {t.ScreenToMap(100, 100), t.ScreenToMapD(1e9, -1e9), t.PixelsToMapUnits(5, 5)})
      out.insert(out.end(), {p.X, p.Y});
    for (auto p : {t.MapToScreenD(8.5, -47.3), t.MapToScreenD(1e300, 1e300)}) out.insert(out.end(), {p.x, p.y});
    MapRect r = t.ScreenRectToMapRect(kImage);
    ImageRectD d = t.MapRectToScreenRectD({8, 9, -48, -47});
    out.insert(out.end(), {r.MinX, r.MaxX, r.MinY, r.MaxY, d.MinX, d.MaxX, d.MinY, d.MaxY});
    for (double v : out) EXPECT_TRUE(std::isfinite(v));
    for (double v : out) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(t.MapToScreen(8.5, -47.3), (MapImagePoint{}));
    // With steps of 0.00001 these integers stand for 8.5 and -47.3, the same point as in the
    // MapToScreen call before it.
    EXPECT_EQ(t.QuantToScreen(850000, -4730000), (MapImagePoint{}));
    EXPECT_EQ(t.QuantRectToScreenRect(0, 0, 10, 10), (ImageRect{}));
    MapRect bound, inner;
    EXPECT_EQ(t.GetVisibleMapRect(kImage, &bound, &inner, nullptr), 0);
    ViewCorners v;
    EXPECT_EQ(t.FitMapRect(kImage, {8, 9, -48, -47}, v, nullptr), 0);
    // Operations that derive a new view from the current one must refuse when there is none. Valid
    // is checked once more after them, because a refused call must not switch it back on.
    EXPECT_EQ(t.RotateAbout({191, 191}, 1.0), 0);
    EXPECT_EQ(t.CorrectLatitudeScale(191, 191), 0);
    EXPECT_EQ(t.Valid, 0);
    // The stored coefficients must be finite as well, even after rows that hold NaN or infinity.
    // Finite singular rows may be stored, as the next test shows.
    for (double v : Snapshot(t).v) EXPECT_TRUE(std::isfinite(v));
  }
}

// A singular matrix given to SetMatrix is kept in the given matrix; the
// other keeps its old values.
TEST(MapTransformTest, ASingularMatrixLeavesTheOtherMatrix) {
  MapTransform t = ValidSample();
  Snapshot old(t);
  // The rows are in the order A, B, E, C, D, F, so A is 1 and F is 6. The determinant is 1 * 4 - 2
  // * 2 = 0.
  const double rows[6] = {1, 2, 3, 2, 4, 6};
  t.SetMatrix(rows, 0);
  EXPECT_EQ(t.A, 1.0);
  EXPECT_EQ(t.F, 6.0);
  // Indices 6 to 11 are the inverse coefficients, the matrix that was not given.
  for (int k = 6; k < 12; ++k) EXPECT_EQ(Snapshot(t).v[k], old.v[k]);
  // The old inverse still pans: the view is valid again.
  EXPECT_EQ(t.AddMapOffset(0.1, 0.0), 1);
}

TEST(MapTransformTest, PanRotateAndScale) {
  MapTransform t = NorthUp(8.5, 47.3, 1000.0);
  // A pan by a map offset shows that far away point where the old one was.
  t.AddMapOffset(0.01, -0.02);
  // The pan shows in the inverse direction: the pixel stays the same and the map point under it
  // moves from 8.5 to 8.51 and from -47.3 to -47.32.
  MapPoint c = t.ScreenToMap(191, 191);
  EXPECT_NEAR(c.X, 8.51, 1e-12);
  EXPECT_NEAR(c.Y, -47.32, 1e-12);
  t.SubtractMapOffset(0.01, -0.02);
  EXPECT_NEAR(t.ScreenToMap(191, 191).X, 8.5, 1e-12);

  // A quarter turn clockwise about the centre: what was 100 pixels right of
  // it is now 100 pixels below it.
  MapImagePoint right = t.MapToScreen(8.6, -47.3);
  // 0.1 degree at 1000 pixels per degree is 100 pixels, 191 + 100 = 291. The assertion stops the
  // test here if the start is wrong, since the turned position would then mean nothing.
  ASSERT_EQ(right, (MapImagePoint{291, 191}));
  t.RotateAbout({191, 191}, kPi / 2);
  EXPECT_EQ(t.MapToScreen(8.6, -47.3), (MapImagePoint{191, 291}));
  EXPECT_EQ(t.Rotated, 1);

  // Scaling about the image origin.
  MapTransform s = NorthUp(8.5, 47.3, 1000.0);
  s.ScaleBy(2.0);
  // The pixel (0, 0) is the fixed point of ScaleBy, not the centre of the view, so the point at
  // (191, 191) moves to twice that. A caller that wants to zoom about the centre has to allow for
  // this shift.
  EXPECT_EQ(s.MapToScreen(8.5, -47.3), (MapImagePoint{382, 382}));
  EXPECT_DOUBLE_EQ(s.Scale, 2000.0);
}

TEST(MapTransformTest, RotationTermsAndViewScale) {
  for (double deg : {10.0, 30.0, 60.0, 135.0, -20.0, 250.0}) {
    SCOPED_TRACE(deg);
    MapTransform t = Turned(0, 0, 500.0, Radians(deg));
    double th = Radians(deg);
    EXPECT_EQ(t.AxisAligned, 0);
    EXPECT_NEAR(t.RotCos, std::fabs(std::cos(th)), 1e-12);
    EXPECT_NEAR(t.RotSin, std::fabs(std::sin(th)), 1e-12);
    EXPECT_NEAR(t.RotSin2, std::fabs(std::sin(2 * th)), 1e-12);
    // Unlike the three terms before it, this one keeps its sign: at 60 degrees it is cos 120° =
    // -0.5.
    EXPECT_NEAR(t.RotCos2, std::cos(2 * th), 1e-12);
    EXPECT_NEAR(t.Scale, 500.0, 1e-9);
  }
  MapTransform t = NorthUp(0, 0, 400.0);
  t.UnitFactorX = 35.99280143971205;
  t.UnitFactorY = 38.76908165737824;
  t.MetricFactor = 2.0;
  // The factors are plain fields, so after writing them the derived view scales have to be brought
  // up to date by this call. With these numbers ViewScaleX is 2 * 35.9928 / 400, about 0.18.
  t.UpdateViewScale();
  EXPECT_DOUBLE_EQ(t.ViewScaleX, 2 * 35.99280143971205 / 400);
  EXPECT_DOUBLE_EQ(t.ViewScaleY, 2 * 38.76908165737824 / 400);
  EXPECT_DOUBLE_EQ(t.ViewScale, (t.ViewScaleX + t.ViewScaleY) / 2);
}

TEST(MapTransformTest, RectangleConversions) {
  MapTransform t = Turned(8.5, 47.3, 1000.0, 0.5);
  MapRect r = t.ScreenRectToMapRect({10, 20, 300, 200});
  // In a turned view the smallest and largest X and Y come from different corners, so two opposite
  // corners would not be enough to check the bounding rectangle.
  for (MapImagePoint p : {MapImagePoint{10, 20}, MapImagePoint{300, 20}, MapImagePoint{10, 200}, MapImagePoint{300, 200}}) {
    MapPoint m = t.ScreenToMap(p.x, p.y);
    EXPECT_TRUE(m.X >= r.MinX && m.X <= r.MaxX && m.Y >= r.MinY && m.Y <= r.MaxY);
  }
  ImageRect s = t.MapRectToScreenRect({8.4, 8.6, -47.4, -47.2});
  ImageRectD d = t.MapRectToScreenRectD({8.4, 8.6, -47.4, -47.2});
  // The integer rectangle is the floating-point one with each side rounded to the nearest pixel.
  // It is not widened outwards, so a side can lie up to half a pixel inside the exact one.
  EXPECT_EQ(s.Left, std::lround(d.MinX));
  EXPECT_EQ(s.Right, std::lround(d.MaxX));
  EXPECT_EQ(s.Top, std::lround(d.MinY));
  EXPECT_EQ(s.Bottom, std::lround(d.MaxY));
  // The turned square's corners reach beyond each side of the centre.
  EXPECT_LT(d.MinX, 191 - 100);
  EXPECT_GT(d.MaxY, 191 + 100);
}

// The inner rectangle lies inside the bounding one, and the corners of its
// map rectangle are on the image rectangle when turned; for an axis-aligned
// view the two are equal.
TEST(MapTransformTest, VisibleMapRectOfTurnedViews) {
  // Square, tall, wide, offset and nearly square viewports, because which sides the inner
  // rectangle touches depends on the aspect as well as on the angle.
  const ImageRect viewports[] = {kImage, {0, 0, 239, 383}, {0, 0, 383, 99}, {50, 60, 100, 383}, {0, 0, 240, 260}};
  // 7.5 is exact in binary, so the loop adds up no error and hits 0, 45 and 90 degrees exactly.
  // The quarter-turn test below relies on that.
  for (double deg = -180; deg <= 180; deg += 7.5) {
    for (const ImageRect& v : viewports) {
      SCOPED_TRACE(std::to_string(deg) + " degrees, viewport " + std::to_string(v.Right) + "x" +
                   std::to_string(v.Bottom));
      MapTransform t = Turned(8.5, 47.3, 1000.0, Radians(deg));
      MapRect bound, inner;
      // Starts as neither 0 nor 1, so a call that leaves the flag unwritten is noticed.
      uint16_t aligned = 9;
      ASSERT_EQ(t.GetVisibleMapRect(v, &bound, &inner, &aligned), 1);
      EXPECT_EQ(aligned, t.AxisAligned);
      if (aligned != 0) {
        EXPECT_EQ(inner.MinX, bound.MinX);
        EXPECT_EQ(inner.MaxX, bound.MaxX);
        EXPECT_EQ(inner.MinY, bound.MinY);
        EXPECT_EQ(inner.MaxY, bound.MaxY);
        continue;
      }
      // Within a few 1e-16 of a quarter turn the two all but coincide.
      bool quarter = std::fmod(std::fabs(deg), 90.0) == 0;
      double slack = quarter ? 1e-9 : 0.0;
      EXPECT_GE(inner.MinX + slack, bound.MinX);
      EXPECT_LE(inner.MaxX - slack, bound.MaxX);
      EXPECT_GE(inner.MinY + slack, bound.MinY);
      EXPECT_LE(inner.MaxY - slack, bound.MaxY);
      if (!quarter) {
        EXPECT_GT(inner.MinX, bound.MinX);
        EXPECT_LT(inner.MaxY, bound.MaxY);
      }
      EXPECT_GT(inner.MaxX - inner.MinX, 0);
      EXPECT_GT(inner.MaxY - inner.MinY, 0);
      for (double x : {inner.MinX, inner.MaxX})
        for (double y : {inner.MinY, inner.MaxY}) {
          // The corners go back through the forward transform, which checks the inner rectangle by
          // what is seen on screen and not by how it was computed. The 1e-6 pixel allows for
          // rounding on the way.
          MapImagePointD p = t.MapToScreenD(x, y);
          EXPECT_GE(p.x, v.Left - 1e-6);
          EXPECT_LE(p.x, v.Right + 1e-6);
          EXPECT_GE(p.y, v.Top - 1e-6);
          EXPECT_LE(p.y, v.Bottom + 1e-6);
        }
    }
  }
}

// At exactly 45 degrees on a square viewport the general form divides zero
// by zero; the inner rectangle is still the inscribed square.
TEST(MapTransformTest, VisibleMapRectAtFortyFiveDegrees) {
  MapTransform t;
  // The map step (1, 1) goes to the screen step (0, 10), so a - c = 0 and a + c = 10, giving a = c
  // = 5 and a scale of 5 sqrt 2. Turning by Radians(45) could leave the two apart in the last bit
  // and miss the exact case.
  t.SetFromTwoPoints(0, 0, 0, 10, 0.0, 0.0, 1.0, 1.0);  // a = c exactly
  ASSERT_EQ(t.Valid, 1);
  ASSERT_EQ(t.RotCos, t.RotSin);
  MapRect inner;
  ASSERT_EQ(t.GetVisibleMapRect(kImage, nullptr, &inner, nullptr), 1);
  for (double v : {inner.MinX, inner.MaxX, inner.MinY, inner.MaxY}) EXPECT_TRUE(std::isfinite(v));
  // The inscribed square of a 383-pixel square at 45 degrees has the side
  // 383 / sqrt(2) pixels, 383 / sqrt(2) / (5 sqrt 2) map units.
  EXPECT_NEAR(inner.MaxX - inner.MinX, 383.0 / 10, 1e-9);
  MapRect empty;
  // A viewport without extent is accepted and gives an inner rectangle without width, whereas
  // FitMapRect refuses an empty image rectangle.
  ASSERT_EQ(t.GetVisibleMapRect({5, 5, 5, 5}, nullptr, &empty, nullptr), 1);
  EXPECT_EQ(empty.MinX, empty.MaxX);
}

// After the correction one degree of longitude at the image centre is
// cos(latitude) times as long on screen as one degree of latitude, the
// latitude taken to the whole degree; the point at the centre stays.
TEST(MapTransformTest, CorrectLatitudeScale) {
  struct Case {
    double lat, turn;
  } cases[] = {{47.3, 0}, {-33.8, 0}, {0.2, 0}, {71.1, 0}, {47.3, 0.4}, {-60.2, -2.0}, {12.1, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat) + " turned " + std::to_string(c.turn));
    MapTransform t = Turned(8.5, c.lat, 3000.0, c.turn);
    // Scaling about the image origin brings another map point to the centre, about 44 pixels or
    // 0.015 degree away along each screen axis, which is why the centre is read again afterwards.
    // The shift is too small to change the whole degree of any latitude in the table.
    t.ScaleBy(1.3);
    MapPoint before = t.ScreenToMap(191, 191);
    ASSERT_EQ(t.CorrectLatitudeScale(191, 191), 1);
    MapPoint after = t.ScreenToMap(191, 191);
    EXPECT_NEAR(after.X, before.X, 1e-9);
    EXPECT_NEAR(after.Y, before.Y, 1e-9);
    MapImagePointD o = t.MapToScreenD(after.X, after.Y);
    // The transform is linear, so a step of any size gives the true ratio of the axes. North is a
    // smaller Y, hence the minus on the next line.
    MapImagePointD east = t.MapToScreenD(after.X + 1e-3, after.Y);
    MapImagePointD north = t.MapToScreenD(after.X, after.Y - 1e-3);
    double lonLength = std::hypot(east.x - o.x, east.y - o.y);
    double latLength = std::hypot(north.x - o.x, north.y - o.y);
    double expected = std::cos(Radians(std::round(c.lat)));
    EXPECT_NEAR(lonLength / latLength, expected, 1e-9);
    // The two axes stay at right angles.
    EXPECT_NEAR((east.x - o.x) * (north.x - o.x) + (east.y - o.y) * (north.y - o.y), 0, 1e-9);
  }
  // North up, the sum of the reciprocal scales is kept, and a second
  // correction changes nothing.
  MapTransform t = NorthUp(8.5, 47.3, 3000.0);
  t.CorrectLatitudeScale(191, 191);
  double k = std::cos(Radians(47));
  // With k = cos 47° = 0.682 the two conditions give A = 1500 * (1 + k), about 2523, and D = 1500
  // * (1 + 1 / k), about 3699: longitude shrinks and latitude grows around the old 3000.
  EXPECT_NEAR(1 / std::fabs(t.A) + 1 / std::fabs(t.D), 2.0 / 3000, 1e-15);
  EXPECT_NEAR(std::fabs(t.A / t.D), k, 1e-10);
  MapTransform again = t;
  // The ratio of the axes is already k here, so the correction must measure the present ratio and
  // not simply multiply by the cosine again.
  again.CorrectLatitudeScale(191, 191);
  EXPECT_NEAR(again.A, t.A, 1e-9);
  EXPECT_NEAR(again.D, t.D, 1e-9);
  EXPECT_NEAR(again.E, t.E, 1e-7);
}

TEST(MapTransformTest, ViewCornersScaleAndAspect) {
  MapTransform t = NorthUp(10, 50, 100.0);
  ViewCorners c = t.ScreenRectToCorners({0, 0, 383, 191});
  // P0 is the top left corner, P1 the top right and P2 the bottom left. 383 pixels at 100 per
  // degree are 3.83 degrees, and 191 are 1.91.
  EXPECT_NEAR(c.P1.X - c.P0.X, 3.83, 1e-12);
  EXPECT_NEAR(c.P2.Y - c.P0.Y, 1.91, 1e-12);
  MapPoint centre = c.Centre();
  ScaleViewCorners(c, 2.0);
  EXPECT_NEAR(c.P1.X - c.P0.X, 7.66, 1e-12);
  EXPECT_NEAR(c.Centre().X, centre.X, 1e-12);
  EXPECT_NEAR(c.Centre().Y, centre.Y, 1e-12);

  // A 2:1 view given the aspect of a square widens its short side.
  ViewCorners square = t.ScreenRectToCorners(kImage);
  // After the doubling the view is 7.66 by 3.82. The long side stays and the short one grows to
  // 7.66, so nothing that was visible is cut off.
  MatchViewAspect(c, square);
  EXPECT_NEAR(c.P1.X - c.P0.X, 7.66, 1e-12);
  EXPECT_NEAR(c.P2.Y - c.P0.Y, 7.66, 1e-12);
  EXPECT_NEAR(c.Centre().X, centre.X, 1e-12);
  EXPECT_NEAR(c.Centre().Y, centre.Y, 1e-12);
  // Degenerate corners are left alone.
  ViewCorners point{{1, 1}, {1, 1}, {1, 1}};
  MatchViewAspect(point, square);
  EXPECT_EQ(point.P1.X, 1.0);
  // The degenerate corners are now the model instead of the target: they have no aspect to copy,
  // and a division by their zero size must not reach the result.
  MatchViewAspect(square, point);
  EXPECT_TRUE(std::isfinite(square.P1.X));
}

// FitMapRect centres the map rectangle and scales the view so that it just
// fits, by a whole power of the zoom step.
TEST(MapTransformTest, FitMapRect) {
  const double step = 1.1;
  struct Case {
    MapRect map;
    bool stepped;
  } cases[] = {{{10, 11, -50, -49}, true},     {{10, 10.01, -50, -49.999}, true}, {{0, 30, -60, -20}, true},
               {{9.95, 11.05, -50.05, -48.95}, false}, {{5, 6, -40, -39.5}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.map.MinX) + (c.stepped ? " stepped" : ""));
    MapTransform t = NorthUp(10.5, 49.5, 200.0);
    ViewCorners v;
    ASSERT_EQ(t.FitMapRect(kImage, c.map, v, c.stepped ? &step : nullptr), 1);
    EXPECT_NEAR(v.Centre().X, (c.map.MinX + c.map.MaxX) / 2, 1e-9);
    EXPECT_NEAR(v.Centre().Y, (c.map.MinY + c.map.MaxY) / 2, 1e-9);
    // The viewport is square, so one number serves as both width and height. The view starts at
    // 383 / 200 = 1.915 degrees wide.
    double oldSize = 383 / 200.0, size = v.P1.X - v.P0.X;
    double need = std::max(c.map.MaxX - c.map.MinX, c.map.MaxY - c.map.MinY);
    EXPECT_GE(size, need * (1 - 1e-12));
    if (c.stepped) {
      // Recovers the number of zoom steps from the change in size. For the first case, 1 degree
      // wide, 1.915 / 1.1^6 = 1.081 still holds the rectangle and 1.915 / 1.1^7 = 0.983 does not,
      // so n is -6.
      double n = std::log(size / oldSize) / std::log(step);
      EXPECT_NEAR(n, std::round(n), 1e-9);
      EXPECT_LT(size / step, need);  // one step smaller would not fit
    } else {
      EXPECT_NEAR(size, need, 1e-9);
    }
  }
  // A point only centres the view.
  MapTransform t = NorthUp(10.5, 49.5, 200.0);
  ViewCorners v;
  // A rectangle without size gives no scale to fit to, so the view moves to the point and keeps
  // its 1.915 degrees.
  ASSERT_EQ(t.FitMapRect(kImage, {3, 3, -7, -7}, v, &step), 1);
  EXPECT_NEAR(v.Centre().X, 3, 1e-12);
  EXPECT_NEAR(v.P1.X - v.P0.X, 383 / 200.0, 1e-12);
  // An empty image rectangle or a step that is no step.
  EXPECT_EQ(t.FitMapRect({5, 5, 5, 100}, {3, 4, -7, -6}, v, &step), 0);
  const double noStep = 1.0;
  // Powers of 1.0 cannot change the size, so such a step is treated like no step at all and the
  // view fits exactly, 1 degree wide.
  ASSERT_EQ(t.FitMapRect(kImage, {3, 4, -7, -6}, v, &noStep), 1);
  EXPECT_NEAR(v.P1.X - v.P0.X, 1.0, 1e-9);
}

// Stands in for an elevation layer: it keeps the arguments it was given and answers with fixed,
// recognisable numbers, so a test can follow values in both directions.
class RecordingMapper : public ElevationMapper {
 public:
  void TakeTransform(double a, double b, double c, double d, double invE, double invF) override {
    // The linear part is that of the forward matrix, but the offsets are those of the inverse. An
    // empty vector means that no transform has arrived.
    taken = {a, b, c, d, invE, invF};
  }
  void TakeViewport(const MapPoint& o, const MapPoint& w, const MapPoint& h, int32_t grid[6]) override {
    origin = o, width = w, height = h;
    for (int k = 0; k < 6; ++k) grid[k] = k + 1;
  }
  bool MapToSamples(const MapPoint& p, int32_t sample[2]) override {
    asked = p;
    sample[0] = 7, sample[1] = 8;
    return true;
  }
  std::vector<double> taken;
  MapPoint origin, width, height, asked;
};

TEST(MapTransformTest, ElevationLayerLink) {
  MapTransform t = NorthUp(8.5, 47.3, 1000.0);
  RecordingMapper layer;
  int32_t grid[6] = {}, sample[2] = {};
  // Without an attached layer both elevation calls return 0.
  EXPECT_EQ(t.SetElevationViewport(kImage, grid), 0);
  EXPECT_EQ(t.ElevationAtScreenPoint(1, 2, sample), 0);
  t.AttachElevationLayer(&layer);
  // The turn comes after attaching and no further call follows, so the values checked below show
  // that a change of the view is passed on to the layer by itself.
  t.RotateAbout({191, 191}, 0.25);
  ASSERT_EQ(layer.taken.size(), 6u);
  EXPECT_EQ(layer.taken[0], t.A);
  EXPECT_EQ(layer.taken[1], t.B);
  EXPECT_EQ(layer.taken[4], t.InvE);
  EXPECT_EQ(layer.taken[5], t.InvF);
  ASSERT_EQ(t.SetElevationViewport({10, 20, 110, 70}, grid), 1);
  MapPoint o = t.ScreenToMap(10, 20);
  EXPECT_EQ(layer.origin.X, o.X);
  // Width and height arrive as differences from the origin corner, not as map points. The view is
  // turned, so each has both an X and a Y part.
  EXPECT_NEAR(layer.width.X, t.ScreenToMap(110, 20).X - o.X, 1e-12);
  EXPECT_NEAR(layer.width.Y, t.ScreenToMap(110, 20).Y - o.Y, 1e-12);
  EXPECT_NEAR(layer.height.X, t.ScreenToMap(10, 70).X - o.X, 1e-12);
  EXPECT_NEAR(layer.height.Y, t.ScreenToMap(10, 70).Y - o.Y, 1e-12);
  EXPECT_EQ(grid[5], 6);
  ASSERT_EQ(t.ElevationAtScreenPoint(100, 50, sample), 1);
  EXPECT_EQ(layer.asked.X, t.ScreenToMap(100, 50).X);
  EXPECT_EQ(sample[1], 8);
  t.AttachElevationLayer(nullptr);
  // Cleared after detaching, so anything found here after the scaling would mean that the layer
  // was still being called. The layer belongs to the test; the transform merely points to it.
  layer.taken.clear();
  t.ScaleBy(2);
  EXPECT_TRUE(layer.taken.empty());
}

}  // namespace
}  // namespace ostrel
