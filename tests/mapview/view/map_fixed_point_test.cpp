// The integer fast path against the double path, the choice of its number
// of fraction bits, and its fallback when the coefficients cannot fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "mapview/view/map_transform.h"
#include "platform/gdi/int128.h"

namespace ostrel {
namespace {

constexpr ImageRect kFixedPointImage{0, 0, 383, 383};
constexpr int64_t kFitLimit = 0x7FFFFFFF;

// The image point of integer map unit (x, y) computed in doubles from the
// grid as it was given (step and origin), independent of the construction.
MapImagePoint DoublePath(const MapTransform& t, double step, double originX, double originY, int32_t x, int32_t y) {
  return t.MapToScreen(originX + x * step, originY + y * step);
}

// The four coefficients' whole and fraction parts at a shift must stay,
// times the reach, below 2^31 - 1 (64-bit arithmetic).
bool ExactlyFits(const double coefficients[4], uint32_t reach, int shift) {
  for (int k = 0; k < 4; ++k) {
    FixedPointSplit s = SplitFixedPoint(coefficients[k], shift);
    if (((int64_t(s.I) << shift) + s.F) * int64_t(reach) >= kFitLimit) return false;
  }
  return true;
}

// A few thousand random views, turned and not, at zoom levels from the
// whole world to a few metres, with grids from 1e-6 to 1e-2 degrees and
// extents from the view to the whole world. Every point of the extent lands
// where the double path puts it but for the construction's own rounding:
// the centre's image point and the double path each round by up to half a
// pixel, each product is floored (one north up, two turned) and the
// truncated coefficients are off by up to (|dx| + |dy|) x 2^-shift pixels,
// so the two differ by less than 2 (turned 3) + (|dx| + |dy|) x 2^-shift.
// The shift is the largest that FixedPointOverflows allows.
TEST(MapFixedPointTest, FastPathAgreesWithTheDoublePath) {
  std::mt19937_64 random(24);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int usable = 0, turned = 0, cases = 3000;
  for (int c = 0; c < cases; ++c) {
    double lon = -179 + 358 * unit(random), lat = -80 + 160 * unit(random);
    double scale = std::pow(10.0, 0.3 + 5.7 * unit(random));  // pixels per degree
    MapTransform t;
    t.SetScaleAndCentre(191, 191, lon, -lat, scale, 0);
    if (c % 2 == 1) t.RotateAbout({191, 191}, 6.283 * unit(random));
    if (c % 3 == 0) t.CorrectLatitudeScale(191, 191);
    t.SetViewport(kFixedPointImage);
    double step = std::pow(10.0, -6 + 4 * unit(random));
    double originX = c % 4 == 0 ? 0.0 : unit(random) - 0.5, originY = c % 4 == 0 ? 0.0 : unit(random) - 0.5;
    double grow = std::pow(10.0, 3 * unit(random));
    MapRect v = t.Visible;
    double halfW = (v.MaxX - v.MinX) * grow / 2, halfH = (v.MaxY - v.MinY) * grow / 2;
    double cx = (v.MinX + v.MaxX) / 2, cy = (v.MinY + v.MaxY) / 2;
    double extent[4] = {cx - halfW, cx + halfW, cy - halfH, cy + halfH};
    if (c % 5 == 0) extent[0] = -180.864, extent[1] = 180.864, extent[2] = -91.008, extent[3] = 91.008;
    const double quant[4] = {step, step, originX, originY};
    t.SetQuantization(quant, extent);
    SCOPED_TRACE("case " + std::to_string(c));
    ASSERT_EQ(t.Valid, 1);

    // The shift: the largest that passes the overflow test for all four
    // coefficients, at most 20 and below the leading zero bits.
    const double coefficients[4] = {t.A * step, t.B * step, t.C * step, t.D * step};
    double rx = 1 / step;
    uint32_t reach = 0;
    for (double d : {t.OriginX - extent[0], t.OriginX - extent[1]})
      reach = std::max(reach, uint32_t(std::min(std::fabs(d) * rx, 4294967295.0)));
    for (double d : {t.OriginY - extent[2], t.OriginY - extent[3]})
      reach = std::max(reach, uint32_t(std::min(std::fabs(d) * rx, 4294967295.0)));
    int leading = 32;
    for (double v : {coefficients[0], coefficients[1], coefficients[2], coefficients[3]})
      leading = std::min(leading, CountLeadingZeroBits(v));
    int expected = -1;
    for (int s = std::min(leading - 1, 20); s >= 0 && expected < 0; --s) {
      bool fits = true;
      for (double v : coefficients) {
        FixedPointSplit split = SplitFixedPoint(v, s);
        fits = fits && !FixedPointOverflows(split.I, split.F, reach, s);
      }
      if (fits) expected = s;
    }
    if (t.FastPathUsable == 0) {
      // Only when nothing fits; the double path answers then.
      EXPECT_EQ(expected, -1);
      EXPECT_EQ(t.QuantToScreen(t.CentreIndexX + 7, t.CentreIndexY - 3),
                t.MapToScreen(t.OriginX + 7 * step, t.OriginY - 3 * step));
      continue;
    }
    ++usable;
    turned += t.Rotated;
    EXPECT_EQ(t.Shift, expected);
    EXPECT_TRUE(ExactlyFits(coefficients, reach, t.Shift));

    // Points inside the extent.
    for (int p = 0; p < 12; ++p) {
      double mx = extent[0] + (extent[1] - extent[0]) * unit(random);
      double my = extent[2] + (extent[3] - extent[2]) * unit(random);
      auto x = int32_t(std::lround((mx - originX) / step)), y = int32_t(std::lround((my - originY) / step));
      MapImagePoint fast = t.QuantToScreen(x, y), slow = DoublePath(t, step, originX, originY, x, y);
      double dx = std::fabs(double(x) - t.CentreIndexX), dy = std::fabs(double(y) - t.CentreIndexY);
      double bound = (t.Rotated != 0 ? 3 : 2) + (dx + dy) * std::ldexp(1.0, -t.Shift);
      ASSERT_LT(std::fabs(double(fast.x) - slow.x), bound) << "point " << p;
      ASSERT_LT(std::fabs(double(fast.y) - slow.y), bound) << "point " << p;
    }
  }
  EXPECT_GT(usable, cases * 9 / 10);
  EXPECT_GT(turned, usable / 3);
}

// A north-up view of one pixel per unit with a unit grid: the coefficients
// are 1 and the shift is the largest the extent allows.
TEST(MapFixedPointTest, UnitGridNorthUp) {
  MapTransform t;
  t.SetScaleAndCentre(191, 191, 0.0, 0.0, 1.0, 0);
  t.SetViewport(kFixedPointImage);
  const double quant[4] = {1.0, 1.0, 0.0, 0.0};
  struct Case {
    double half;
    int shift;
  } cases[] = {{1000, 20}, {3000, 19}, {100000, 14}, {1e9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.half);
    const double extent[4] = {-c.half, c.half, -c.half, c.half};
    t.SetQuantization(quant, extent);
    ASSERT_EQ(t.FastPathUsable, 1);
    EXPECT_EQ(t.Shift, c.shift);
    EXPECT_EQ(t.FixA, 1 << c.shift);
    EXPECT_EQ(t.FixD, 1 << c.shift);
    EXPECT_EQ(t.FixB, 0);
    MapImagePoint centre = t.QuantToScreen(t.CentreIndexX, t.CentreIndexY);
    EXPECT_EQ(t.QuantToScreen(t.CentreIndexX + 1, t.CentreIndexY), (MapImagePoint{centre.x + 1, centre.y}));
    EXPECT_EQ(t.QuantToScreen(t.CentreIndexX, t.CentreIndexY - 5), (MapImagePoint{centre.x, centre.y - 5}));
  }
}

// The overflow test never lets a product of 2^31 - 1 or more through, and
// passes what is comfortably below it.
TEST(MapFixedPointTest, OverflowTest) {
  struct Case {
    uint32_t i, f, r;
    int shift;
    bool overflows;
  } cases[] = {
      {1, 0, 1u << 30, 0, false},       {1, 0, (1u << 30) + 1, 1, true},  // the whole part alone passes 2^31
      {0, 1, 0x7FFFFFFE, 20, false},    {0, 1, 0x7FFFFFFF, 20, true},     {0, 0, 0x7FFFFFFF, 5, true},
      {1, 0, 1023, 21, false},          {1, 0, 1024, 21, true},           {5, 3, 0, 20, false},
      {2, 0x80000, 0x10000, 20, true},  {2, 0x80000, 768, 20, false},
      {2, 0x80000, 820, 20, true},  // 2.5 x 2^20 x 820 passes 2^31 without losing a bit
  };
  for (const Case& c : cases)
    EXPECT_EQ(FixedPointOverflows(c.i, c.f, c.r, c.shift), c.overflows) << c.i << " " << c.f << " " << c.r;
  std::mt19937 random(7);
  for (int n = 0; n < 200000; ++n) {
    int shift = int(random() % 21);
    uint32_t f = shift == 0 ? 0 : random() % (1u << shift);
    uint32_t i = random() >> (1 + random() % 31);  // coefficients stay below 2^31
    uint32_t r = random() >> (1 + random() % 31);
    Int128 product = ((Int128(i) << shift) + f) * Int128(r);
    bool overflows = FixedPointOverflows(i, f, r, shift);
    if (product >= kFitLimit) {
      ASSERT_TRUE(overflows) << i << " " << f << " " << r << " " << shift;
    } else if (product <= kFitLimit / 2) {
      ASSERT_FALSE(overflows) << i << " " << f << " " << r << " " << shift;
    }
  }
}

TEST(MapFixedPointTest, SplitAndLeadingZeros) {
  FixedPointSplit s = SplitFixedPoint(-3.75, 4);
  EXPECT_EQ(s.Sign, -1);
  EXPECT_EQ(s.I, 3u);
  EXPECT_EQ(s.F, 12u);
  EXPECT_EQ(SplitFixedPoint(0.0, 20).Sign, 0);
  EXPECT_EQ(SplitFixedPoint(1e20, 20).I, UINT32_MAX);
  EXPECT_EQ(CountLeadingZeroBits(0.0), 32);
  EXPECT_EQ(CountLeadingZeroBits(0.9), 32);
  EXPECT_EQ(CountLeadingZeroBits(-1.5), 31);
  EXPECT_EQ(CountLeadingZeroBits(2147483647.0), 1);
  EXPECT_EQ(CountLeadingZeroBits(2147483648.0), 0);
  EXPECT_EQ(CountLeadingZeroBits(1e300), 0);
  EXPECT_EQ(CountLeadingZeroBits(NAN), 0);
  EXPECT_EQ(CountLeadingZeroBits(-INFINITY), 0);
}

// Where the coefficients or the centre cannot be held in 32 bits the fast
// path is marked unusable, its coefficients are cleared rather than left
// from the previous view, and QuantToScreen answers from the double path.
TEST(MapFixedPointTest, UnusableFastPathFallsBackToDoubles) {
  struct Case {
    const char* name;
    double step, half;            // grid and extent half-size (degrees)
    std::function<void(MapTransform&)> change;
    bool cleared;                 // the coefficients are zero
  } cases[] = {
      {"extreme zoom", 1e-5, 0.5, [](MapTransform& t) { t.ScaleBy(1e9); }, true},
      {"far from the view", 1e-5, 0.5, [](MapTransform& t) { t.AddMapOffset(-1e9, 0); }, true},
      {"extent beyond any shift", 1e-5, 1e9, nullptr, false},
      {"zero step", 0.0, 0.5, nullptr, true},
      {"negative step", -1e-5, 0.5, nullptr, false},
      {"NaN step", NAN, 0.5, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapTransform t;
    t.SetScaleAndCentre(191, 191, 8.5, -47.3, 3000.0, 0);
    t.SetViewport(kFixedPointImage);
    const double good[4] = {1e-5, 1e-5, 0, 0}, world[4] = {-180, 180, -90, 90};
    t.SetQuantization(good, world);
    ASSERT_EQ(t.FastPathUsable, 1);
    if (c.change) c.change(t);
    // Every user quantises again before projecting.
    const double quant[4] = {c.step, c.step, 0, 0};
    const double extent[4] = {8.5 - c.half, 8.5 + c.half, -47.3 - c.half, -47.3 + c.half};
    t.SetQuantization(quant, extent);
    ASSERT_EQ(t.Valid, 1);
    EXPECT_EQ(t.FastPathUsable, 0);
    if (c.cleared) {
      EXPECT_EQ(t.FixA | t.FixB | t.FixC | t.FixD, 0);
    }
    if (!(c.step > 0)) continue;  // no grid to place points on
    for (int32_t x : {850000, 850123, 849000})
      for (int32_t y : {-4730000, -4729877}) {
        MapImagePoint slow = DoublePath(t, c.step, 0, 0, x, y);
        MapImagePoint fast = t.QuantToScreen(x, y);
        EXPECT_LE(std::abs(int64_t(fast.x) - slow.x), 1);
        EXPECT_LE(std::abs(int64_t(fast.y) - slow.y), 1);
      }
    ImageRect r = t.QuantRectToScreenRect(850000, -4730000, 850123, -4729877);
    EXPECT_LE(r.Left, r.Right);
    EXPECT_LE(r.Top, r.Bottom);
  }
}

TEST(MapFixedPointTest, ViewportAndViewWindow) {
  MapTransform t;
  t.SetScaleAndCentre(191, 191, 10.05, -50.0, 3830.0, 0);  // 0.1 degree across
  t.SetViewport({0, 0, 383, 383});
  const SurfaceRect& image = MapImageRect();
  EXPECT_EQ(image.left, 0);
  EXPECT_EQ(image.right, 383);
  EXPECT_EQ(image.bottom, 383);
  EXPECT_NEAR(t.Visible.MinX, 10.05 - 191 / 3830.0, 1e-12);
  EXPECT_NEAR(t.Visible.MaxY, -50.0 + 192 / 3830.0, 1e-12);
  const double quant[4] = {0.001, 0.001, 0, 0}, extent[4] = {9, 11, -51, -49};
  t.SetQuantization(quant, extent);
  const QuantWindow& w = QuantViewWindow();
  EXPECT_EQ(w.CentreIndexX, 10050);
  EXPECT_EQ(w.CentreIndexY, -50000);
  EXPECT_EQ(w.Left, -50);
  EXPECT_EQ(w.Right, 50);
  EXPECT_EQ(w.Top, -50);
  EXPECT_EQ(w.Bottom, 50);
  EXPECT_EQ(t.CentreIndexX, 10050);
  EXPECT_EQ(t.QuantToScreen(10050, -50000), t.MapToScreen(10.05, -50.0));
  ImageRect r = t.QuantRectToScreenRect(10000, -50050, 10100, -49950);
  ImageRect d = t.MapRectToScreenRect({10.0, 10.1, -50.05, -49.95});
  EXPECT_NEAR(r.Left, d.Left, 1);
  EXPECT_NEAR(r.Top, d.Top, 1);
  EXPECT_NEAR(r.Right, d.Right, 1);
  EXPECT_NEAR(r.Bottom, d.Bottom, 1);
  t.SetViewport({10, 20, 200, 100});
  EXPECT_EQ(image.left, 10);
  EXPECT_EQ(image.right, 200);
  EXPECT_EQ(image.top, 20);
  EXPECT_EQ(image.bottom, 100);
  t.SetViewport(kFixedPointImage);
}

}  // namespace
}  // namespace ostrel
