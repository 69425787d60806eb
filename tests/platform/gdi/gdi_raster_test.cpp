// The software raster: raster operations, thin lines (last pixel, dashes,
// determinism, clipping), round-pen polylines, block transfers and fills,
// judged by the pixels they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gdi/bitmap16.h"
#include "platform/gdi/raster_dc.h"

namespace {

using namespace ostrel::gdi;

// Each channel keeps its top five bits: red is 0x7C00, blue 0x001F, and grey, with 127 >> 3 = 15
// in each channel, 0x3DEF.
constexpr Pixel kRed = PackRgb555(255, 0, 0);
constexpr Pixel kBlue = PackRgb555(0, 0, 255);
constexpr Pixel kGrey = PackRgb555(127, 127, 127);

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(64, 48); }
  void Make(int w, int h) {
    ASSERT_TRUE(bitmap.Create(w, h));
    dc.SelectBitmap(&bitmap);
    dc.ClearClipRect();
    Fill(kWhitePixel);
  }
  // Writes the rows directly rather than through the device context, so a clip rectangle left set
  // doesn't limit it and the background doesn't depend on the drawing code being tested.
  void Fill(Pixel p) {
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) bitmap.Row(y)[x] = p;
    }
  }
  Pixel At(int x, int y) const { return bitmap.Row(y)[x]; }
  // Pixels are laid out row by row, so in the default 64 by 48 bitmap pixel (x, y) is element y *
  // 64 + x.
  std::vector<Pixel> Snapshot() const {
    std::vector<Pixel> all;
    for (int y = 0; y < bitmap.Height(); ++y) all.insert(all.end(), bitmap.Row(y), bitmap.Row(y) + bitmap.Width());
    return all;
  }
  int Count(Pixel p) const {
    int n = 0;
    for (Pixel q : Snapshot()) n += q == p;
    return n;
  }

  Bitmap16 bitmap;
  RasterDC dc;
};

TEST(Rgb555Test, PackingAndWideningKeepTheChannels) {
  EXPECT_EQ(PackRgb555(255, 255, 255), 0x7FFF);
  EXPECT_EQ(PackRgb555(255, 0, 0), 0x7C00);
  EXPECT_EQ(PackRgb555(0, 128, 0), 0x0200);
  // 240 >> 3 is 30 and 192 >> 3 is 24; the low three bits of each channel are dropped.
  EXPECT_EQ(PackRgb555(240, 240, 192), (30 << 10) | (30 << 5) | 24);
  // Widening copies a channel's high bits into its low ones, so 31 becomes 255 and not 248, and
  // white stays white.
  EXPECT_EQ(Rgb555ToRgb888(0x7FFF), 0xFFFFFFu);
  EXPECT_EQ(Rgb555ToRgb888(0x0000), 0u);
  EXPECT_EQ(Rgb555ToRgb888(PackRgb555(0, 128, 0)), 0x008400u) << "16 widens to (16 << 3) | (16 >> 2)";
}

TEST(Bitmap16Test, RowsRunTopDownAndRefusedSizesMakeNothing) {
  Bitmap16 b;
  EXPECT_FALSE(b.Create(0, 10));
  EXPECT_FALSE(b.IsValid());
  ASSERT_TRUE(b.Create(5, 3));
  // Row 1 begins exactly five pixels after row 0, so rows run downwards in memory with no padding
  // even at an odd width.
  EXPECT_EQ(b.Row(1) - b.Row(0), 5);
  EXPECT_EQ(b.Row(2)[4], kBlackPixel);
  EXPECT_TRUE(b.Contains(4, 2));
  EXPECT_FALSE(b.Contains(5, 0));
  b.Release();
  EXPECT_FALSE(b.IsValid());
  // A context on a released bitmap must ignore writes and fills, and a block copy must report
  // failure.
  RasterDC dc(&b);
  dc.WritePixel(0, 0, kRed);  // nothing to write into
  dc.FillSolidRect(0, 0, 5, 5, kRed);
  EXPECT_FALSE(dc.BitBlt({1, 1}, 2, 2, {0, 0}));
}

TEST(LineRopTest, EachModeCombinesPenAndPixelOnFifteenBits) {
  // kMaskPenNot keeps the pen bits that are clear in the pixel: 0x7FFF with 0x7C00 gives 0x03FF.
  // The last case shows that bit 15 of the pen is dropped from the result.
  struct Case {
    LineRop rop;
    Pixel pen, pixel, result;
  } cases[] = {
      {LineRop::kCopy, 0x1234, 0x7FFF, 0x1234},       {LineRop::kMerge, 0x1200, 0x0034, 0x1234},
      {LineRop::kMask, 0x7C1F, 0x03FF, 0x001F},       {LineRop::kXor, 0x7FFF, 0x7C00, 0x03FF},
      {LineRop::kMaskPenNot, 0x7FFF, 0x7C00, 0x03FF}, {LineRop::kXor, 0xFFFF, 0x0000, 0x7FFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineLinePixel(c.rop, c.pen, c.pixel), c.result) << int(c.rop);
  }
}

TEST_F(RasterTest, ThinLineLeavesItsLastPixelUndrawn) {
  // From x = 2 up to but not including 12 makes ten pixels.
  dc.Line({2, 3}, {12, 3}, Pen{kRed});
  EXPECT_EQ(At(2, 3), kRed);
  EXPECT_EQ(At(11, 3), kRed);
  EXPECT_EQ(At(12, 3), kWhitePixel);
  EXPECT_EQ(Count(kRed), 10);
  dc.Line({30, 30}, {30, 30}, Pen{kRed});
  EXPECT_EQ(At(30, 30), kWhitePixel) << "equal end points draw nothing on the pen path";
}

// Every drawn pixel lies within half a pixel of the ideal line across its
// major axis, one pixel per major step.
TEST_F(RasterTest, ThinLinesFollowTheIdealLineOnePixelPerStep) {
  const Point ends[][2] = {{{1, 1}, {60, 20}}, {{60, 2}, {3, 40}}, {{10, 45}, {20, 1}}, {{5, 5}, {5, 40}},
                           {{40, 40}, {7, 7}}};
  for (const auto& e : ends) {
    Fill(kWhitePixel);
    dc.Line(e[0], e[1], Pen{kRed});
    // The deltas are doubles so that the ideal position below isn't cut by integer division.
    const double dx = e[1].x - e[0].x, dy = e[1].y - e[0].y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = int(xMajor ? std::abs(dx) : std::abs(dy));
    // The end pixel stays undrawn, so the count equals the major distance: 59 for (1, 1) to (60,
    // 20).
    EXPECT_EQ(Count(kRed), steps);
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        if (At(x, y) != kRed) continue;
        // The offset is measured across the major axis and divides by the major delta, which is
        // nonzero for these lines, including the vertical one.
        const double off = xMajor ? y - (e[0].y + dy * (x - e[0].x) / dx) : x - (e[0].x + dx * (y - e[0].y) / dy);
        EXPECT_LE(std::abs(off), 0.5) << x << "," << y;
      }
    }
  }
}

// A line that starts far outside skips ahead to the bitmap; its pixels there
// are those of the same line started inside (same slope, same lattice).
TEST_F(RasterTest, LinesFromFarOutsideSetThePixelsOfTheSameLineStartedInside) {
  // Each far start is the near start moved back by a whole number of the line's own steps: in the
  // first case 20 times (63, 20), giving (-1260, -400). The far line thus passes through the near
  // start exactly and rounds the same way from there on. Another offset could shift the rounding.
  const struct {
    Point from, to, farFrom, farTo;
  } cases[] = {
      {{0, 0}, {63, 20}, {-63 * 20, -20 * 20}, {63 * 2, 20 * 2}},
      {{0, 47}, {21, 0}, {-21 * 30, 47 + 47 * 30}, {21 * 2, 47 - 47 * 2}},
      {{63, 5}, {0, 30}, {63 + 63 * 40, 5 - 25 * 40}, {-63, 55}},
  };
  for (const auto& c : cases) {
    Fill(kWhitePixel);
    dc.Line(c.from, c.to, Pen{kRed});
    const std::vector<Pixel> near = Snapshot();
    Fill(kWhitePixel);
    dc.Line(c.farFrom, c.farTo, Pen{kRed});
    const int step = c.to.x > c.from.x ? 1 : -1;
    // Columns stop before to.x, where the near line has ended but the far line goes on.
    for (int x = c.from.x; x != c.to.x; x += step) {
      for (int y = 0; y < 48; ++y) {
        EXPECT_EQ(At(x, y), near[size_t(y) * 64 + size_t(x)]) << x << "," << y;
      }
    }
  }
}

TEST_F(RasterTest, XorLinesAndDashedXorLinesEraseThemselves) {
  Fill(kGrey);
  // Blue pixels on the grey ground make the line cross mixed content, so a restore that assumed
  // one background colour would fail.
  for (int y = 0; y < 48; y += 3) bitmap.Row(y)[y] = kBlue;
  const std::vector<Pixel> before = Snapshot();
  const Pen pens[] = {Pen{kRed, LineRop::kXor}, Pen{kRed, LineRop::kXor, 0xF0F0}, Pen{kBlue, LineRop::kXor, 0x8001}};
  for (const Pen& pen : pens) {
    // Both end points lie outside the bitmap, so the dashes must also keep the same phase on both
    // passes for the second to erase the first.
    dc.Line({-20, 50}, {70, -3}, pen);
    EXPECT_NE(Snapshot(), before);
    dc.Line({-20, 50}, {70, -3}, pen);
    EXPECT_EQ(Snapshot(), before) << pen.pattern;
  }
}

TEST_F(RasterTest, DashBitsLandAlongTheMajorAxisFromTheFirstEndPoint) {
  const uint16_t pattern = 0xC003;  // pixels 0, 1, 14 and 15 of every 16
  dc.Line({40, 10}, {0, 20}, Pen{kRed, LineRop::kCopy, pattern});
  int drawn = 0;
  for (int i = 0; i < 40; ++i) {
    // The line is drawn from right to left, so pixel i lies at x = 40 - i; counting from the left
    // would put the pattern in the wrong place.
    const int x = 40 - i;
    bool any = false;
    for (int y = 0; y < 48; ++y) any = any || At(x, y) == kRed;
    EXPECT_EQ(any, IsDashOn(pattern, i)) << "pixel " << i;
    drawn += any;
  }
  // Forty pixels are two full periods of four lit pixels each, then eight more pixels of which
  // just the first two are lit.
  EXPECT_EQ(drawn, 4 + 4 + 2);
  Fill(kWhitePixel);
  // Bit 15 stands for the first pixel, so 0x8000 lights one pixel in 16: x = 20, and 16 pixels
  // further left x = 4.
  dc.WriteRun(20, 3, 5, kRed, 0x8000);  // the run counts from its first end point
  for (int x = 0; x < 30; ++x) EXPECT_EQ(At(x, 5) == kRed, x == 20 || x == 4) << x;
}

TEST_F(RasterTest, ClipRectStopsThePenPathButNotDirectWrites) {
  dc.SetClipRect(Rect{10, 10, 20, 20});
  dc.Line({0, 15}, {40, 15}, Pen{kRed});
  // The clip rectangle includes its right and bottom edges, so x = 20 is still drawn.
  for (int x = 0; x < 64; ++x) EXPECT_EQ(At(x, 15) == kRed, x >= 10 && x <= 20) << x;
  // Fills obey the clip rectangle too: of rows 0 to 11 just rows 10 and 11 are painted, from x =
  // 10.
  dc.FillSolidRect(0, 0, 64, 12, kBlue);
  EXPECT_EQ(At(9, 11), kWhitePixel);
  EXPECT_EQ(At(10, 11), kBlue);
  EXPECT_EQ(At(10, 9), kWhitePixel);
  // WriteRun and WritePixel ignore the clip rectangle; the run from -5 to 100 is cut to the
  // bitmap's own edges, 0 and 63.
  dc.WriteRun(-5, 100, 30, kRed);
  dc.WritePixel(2, 2, kBlue);
  EXPECT_EQ(At(0, 30), kRed);
  EXPECT_EQ(At(63, 30), kRed);
  EXPECT_EQ(At(2, 2), kBlue);
  dc.ClearClipRect();
  dc.Line({0, 16}, {40, 16}, Pen{kRed});
  EXPECT_EQ(At(0, 16), kRed);
}

TEST_F(RasterTest, WritesFarOutsideTheBitmapStayInside) {
  const std::vector<Pixel> white = Snapshot();
  // The four runs miss the bitmap on the left, on the right, above and below; the row and column
  // just past the edge, 48 and 64, count as outside.
  dc.WriteRun(-100, -1, 3, kRed);
  dc.WriteRun(64, 900, 3, kRed);
  dc.WriteRun(0, 63, -1, kRed);
  dc.WriteRun(0, 63, 48, kRed);
  dc.WritePixel(64, 0, kRed);
  dc.WritePixel(-1, 0, kRed);
  dc.CombinePixel(0, 48, kRed, LineRop::kXor);
  EXPECT_EQ(Snapshot(), white);
  // The x distance here is 4000000000, more than a signed 32-bit integer holds, so the line
  // arithmetic has to be wider than the coordinates.
  dc.Line({-2000000000, -5}, {2000000000, 60}, Pen{kRed});
  dc.Line({-3000, 100}, {3000, -100}, Pen{kRed, LineRop::kXor, 0xFFFF, 1});
  const Point path[] = {{-500, -500}, {30, 20}, {900, 20}, {900, 900}};
  dc.Polyline(path, 4, Pen{kBlue, LineRop::kCopy, 0xFFFF, 9});
  EXPECT_GT(Count(kBlue), 0);
  dc.BitBlt({-10, -10}, 100, 100, {5, 5});
  dc.TransparentBlt({50, 40}, 100, 100, {-30, -30}, kWhitePixel);
  // The fill's rectangle covers the whole bitmap whatever the calls before it left, so each of the
  // 64 * 48 pixels must end up grey.
  dc.FillSolidRect(-5, -5, 1000, 1000, kGrey);
  EXPECT_EQ(Count(kGrey), 64 * 48);
}

TEST_F(RasterTest, WidePolylineStampsRoundDiscsAlongItsCentreLine) {
  const Point path[] = {{10, 20}, {30, 20}};
  dc.Polyline(path, 2, Pen{kRed, LineRop::kCopy, 0xFFFF, 5});
  // A diameter of 5 reaches two pixels either side of the centre, so row 20 spreads to rows 18 to
  // 22 and the caps reach x = 8 and x = 32.
  for (int y = 15; y <= 25; ++y) EXPECT_EQ(At(20, y) == kRed, y >= 18 && y <= 22) << "cross-section row " << y;
  EXPECT_EQ(At(8, 20), kRed) << "round cap at the start";
  EXPECT_EQ(At(7, 20), kWhitePixel);
  EXPECT_EQ(At(32, 20), kRed) << "round cap at the end";
  EXPECT_EQ(At(33, 20), kWhitePixel);
  // This pixel is two across and two up from the first centre. In doubled units that is 16 + 16 =
  // 32, above the squared diameter of 25.
  EXPECT_EQ(At(8, 18), kWhitePixel) << "the cap is round, not square";

  Fill(kWhitePixel);
  const Point corner[] = {{10, 10}, {30, 10}, {30, 30}};
  // An even disc is centred on a pixel's top-left corner, so width 4 covers offsets -2 to 1 and
  // the horizontal leg at y = 10 fills rows 8 to 11.
  dc.Polyline(corner, 3, Pen{kBlue, LineRop::kCopy, 0xFFFF, 4});
  EXPECT_EQ(At(31, 9), kBlue) << "the join is filled";
  EXPECT_EQ(At(30, 31), kBlue) << "the last end point is stamped too";
  int width = 0;
  for (int y = 0; y < 48; ++y) width += At(20, y) == kBlue;
  EXPECT_EQ(width, 4);
}

// A wide polyline's pixels, worked out from the pen's rules alone: the
// centre pixels of each segment (step k along the major axis, its minor
// offset k minor / major rounded with halves away from the start; a
// segment's last pixel is the next one's first, the path's last end point
// is stamped too), each with the round disc of the pen's diameter (the
// pixels whose centre lies within it; odd diameters centred on the pixel,
// even ones on its top-left corner), cut to the drawable area.
std::vector<bool> DiscUnion(const std::vector<Point>& path, int width, const Rect& area, int w, int h) {
  std::vector<bool> set(size_t(w) * h, false);
  auto stamp = [&](int64_t cx, int64_t cy) {
    // Distances are doubled so that the half-pixel shift of even widths stays an integer, and are
    // compared with the squared diameter. For width 3 the offset (1, 1) gives 4 + 4 = 8, within 9,
    // so that disc is a full 3 by 3 square.
    const int shift = width % 2 == 0 ? 1 : 0;
    for (int64_t dy = -width; dy <= width; ++dy) {
      for (int64_t dx = -width; dx <= width; ++dx) {
        const int64_t ex = 2 * dx + shift, ey = 2 * dy + shift;
        if (ex * ex + ey * ey > int64_t(width) * width) continue;
        const int64_t x = cx + dx, y = cy + dy;
        // The area check comes before the index is formed; callers must pass an area inside the w
        // by h grid, or the index would leave the vector.
        if (area.Contains(x, y)) set[size_t(y) * w + size_t(x)] = true;
      }
    }
  };
  for (size_t i = 1; i < path.size(); ++i) {
    const Point a = path[i - 1], b = path[i];
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy), minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1, sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    // Inner segments leave their last pixel to the next one. A repeated point has major 0: inside
    // the path it stamps nothing, at the end it stamps one disc.
    const int64_t last = i + 1 == path.size() ? major : major - 1;
    for (int64_t k = 0; k <= last; ++k) {
      // Adding major before dividing by 2 * major rounds halves up. For (5, 20) to (58, 27), major
      // is 53 and minor 7: k = 3 gives 95 / 106 = 0 and k = 4 gives 109 / 106 = 1, so the row
      // changes at the fifth pixel. The test for 0 avoids dividing by zero on a repeated point.
      const int64_t m = major == 0 ? 0 : (2 * k * minor + major) / (2 * major);
      if (xMajor)
        stamp(a.x + k * sMajor, a.y + m * sMinor);
      else
        stamp(a.x + m * sMinor, a.y + k * sMajor);
    }
  }
  return set;
}

TEST_F(RasterTest, WidePolylinesPaintExactlyTheirDiscsAlongTheCentreLine) {
  const std::vector<std::vector<Point>> paths = {
      {{5, 20}, {58, 27}},                       // shallow, runs of several pixels per row
      {{30, 2}, {36, 45}},                       // steep
      {{50, 40}, {10, 8}},                       // drawn backwards
      {{4, 4}, {40, 40}, {60, 5}},               // diagonals with a join
      {{-20, 10}, {70, 30}, {20, 60}, {20, -9}},  // in and out of the bitmap
      {{32, 24}, {32, 24}, {33, 24}},            // a repeated point and a one-pixel step
  };
  for (bool clipped : {false, true}) {
    for (const auto& path : paths) {
      for (int width : {2, 3, 4, 5, 6, 7, 9}) {
        Fill(kWhitePixel);
        // Rectangle edges are inclusive, so this is the whole 64 by 48 bitmap.
        Rect area{0, 0, 63, 47};
        if (clipped) {
          area = Rect{7, 5, 50, 33};
          dc.SetClipRect(area);
        } else {
          dc.ClearClipRect();
        }
        dc.Polyline(path.data(), int(path.size()), Pen{kRed, LineRop::kCopy, 0xFFFF, width});
        const std::vector<bool> expected = DiscUnion(path, width, area, 64, 48);
        int wrong = 0;
        for (int y = 0; y < 48; ++y) {
          // Pixels missing from the stroke and pixels painted beyond it both count as wrong.
          for (int x = 0; x < 64; ++x) wrong += (At(x, y) == kRed) != expected[size_t(y) * 64 + size_t(x)];
        }
        EXPECT_EQ(wrong, 0) << "width " << width << ", path from (" << path[0].x << ", " << path[0].y << ")"
                            << (clipped ? ", clipped" : "");
      }
    }
  }
  dc.ClearClipRect();
}

TEST_F(RasterTest, BlockCopiesAreOverlapSafeInEveryDirection) {
  for (int y = 0; y < 48; ++y) {
    // Neighbouring pixels get different values, so a block copied from the wrong place or smeared
    // over itself shows up.
    for (int x = 0; x < 64; ++x) bitmap.Row(y)[x] = Pixel((x * 37 + y * 11) & 0x7FFF);
  }
  // Each move is smaller than the 16 by 12 block, so source and target overlap. Copying in the
  // wrong order would read pixels already overwritten, which the comparison with the snapshot
  // taken beforehand reveals.
  const Point moves[] = {{3, 2}, {-3, -2}, {4, 0}, {-4, 0}, {0, 5}, {0, -5}};
  for (Point m : moves) {
    const std::vector<Pixel> before = Snapshot();
    ASSERT_TRUE(dc.BitBlt({20 + m.x, 20 + m.y}, 16, 12, {20, 20}));
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        ASSERT_EQ(At(20 + m.x + x, 20 + m.y + y), before[size_t(20 + y) * 64 + 20 + x]) << m.x << "," << m.y;
      }
    }
  }
}

TEST_F(RasterTest, TransparentCopySkipsKeyPixelsAndCopiesTheRest) {
  for (int x = 0; x < 8; ++x) bitmap.Row(0)[x] = (x % 2) ? kRed : kWhitePixel;
  Fill(kGrey);
  // The source row is written after the fill, because the fill covers row 0 as well.
  for (int x = 0; x < 8; ++x) bitmap.Row(0)[x] = (x % 2) ? kRed : kWhitePixel;
  ASSERT_TRUE(dc.TransparentBlt({10, 10}, 8, 1, {0, 0}, kWhitePixel));
  // Even source pixels match the white key and leave the grey beneath them; odd ones are copied as
  // red.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(10 + x, 10), (x % 2) ? kRed : kGrey) << x;
}

TEST_F(RasterTest, BlocksAndFillsAreCutToTheClipRect) {
  dc.SetClipRect(Rect{0, 0, 15, 15});
  // The source row lies outside the clip rectangle, which limits where pixels are written and not
  // where they are read.
  for (int x = 0; x < 64; ++x) bitmap.Row(40)[x] = kRed;
  dc.BitBlt({10, 10}, 20, 1, {0, 40});
  EXPECT_EQ(At(15, 10), kRed);
  EXPECT_EQ(At(16, 10), kWhitePixel);
  dc.FillSolidRect(12, 12, 10, 10, kBlue);
  // The 10 by 10 fill from (12, 12) keeps just columns and rows 12 to 15, 4 * 4 = 16 pixels.
  EXPECT_EQ(Count(kBlue), 16);
}

}  // namespace
