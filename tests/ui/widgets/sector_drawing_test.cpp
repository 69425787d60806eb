// Sector drawing checked against a reference made here from the geometry:
// every drawn pixel lies on one of the band's rings within the angle range
// (allowing the one-pixel cut of the truncated bounds), and every angle well
// inside the range is covered on every ring.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <utility>

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_window.h"
#include "ui/widgets/sector_drawing.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::Degrees;
using testing::Radians;

constexpr int kCx = 120;
constexpr int kCy = 160;
constexpr gui::GuiColor kInk = gui::kColorRed;

using Pixel = std::pair<int, int>;  // offsets from the centre, y upwards

double AngleOf(const Pixel& p) {
  double a = Degrees(std::atan2(double(p.second), double(p.first)));
  return a < 0 ? a + 360.0 : a;
}

// Whether angle a lies on the counter-clockwise way from `from` to `to`,
// extended by `margin` degrees on both sides (negative margins shrink it).
bool InRange(double a, double from, double to, double margin) {
  double span = std::fmod(to - from + 720.0, 360.0);
  double along = std::fmod(a - from + 720.0 + margin, 360.0);
  return along <= span + 2 * margin;
}

class SectorDrawingTest : public ::testing::Test {
 protected:
  SectorDrawingTest() { display_.FillRect(display_.ScreenRect(), gui::kColorWhite); }

  std::set<Pixel> Drawn() const {
    std::set<Pixel> pixels;
    for (int y = 0; y < gui::kScreenHeight; ++y)
      for (int x = 0; x < gui::kScreenWidth; ++x)
        if (display_.GetPixel(x, y) == kInk) pixels.insert({x - kCx, kCy - y});
    return pixels;
  }

  // The band of rings inner..inner+thickness-1 between the two angles (the
  // range already normalised to from..to counter-clockwise).
  void ExpectBand(int inner, int thickness, double from, double to) {
    const std::set<Pixel> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    const double cut = Degrees(std::atan(1.5 / inner)) + 1.0;
    for (const Pixel& p : drawn) {
      const double d = std::hypot(p.first, p.second);
      EXPECT_GE(d, inner - 0.75) << p.first << "," << p.second;
      EXPECT_LE(d, inner + thickness - 1 + 0.75) << p.first << "," << p.second;
      EXPECT_TRUE(InRange(AngleOf(p), from, to, cut)) << p.first << "," << p.second << " at " << AngleOf(p);
    }
    for (int r = inner; r < inner + thickness; ++r) {
      for (double a = 0; a < 360.0; a += 0.5) {
        if (!InRange(a, from, to, -cut)) continue;
        const double x = r * std::cos(Radians(a));
        const double y = r * std::sin(Radians(a));
        bool near = false;
        for (const Pixel& p : drawn)
          near = near || (std::abs(p.first - x) <= 1.0 && std::abs(p.second - y) <= 1.0 &&
                          std::abs(std::hypot(p.first, p.second) - r) <= 0.75);
        EXPECT_TRUE(near) << "ring " << r << " has a gap at " << a;
      }
    }
  }

  gui::GuiDisplay display_;
};

struct ArcCase {
  const char* name;
  int radius;
  float start;
  float end;
  int thickness;
  int inner;
  double from;
  double to;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

const ArcCase kCases[] = {
    {"upper half", 40, 0, 180, 1, 40, 0, 180},
    {"through the right-hand point", 50, 350, 10, 1, 50, 350, 10},
    {"negative start", 50, -30, 30, 1, 50, 330, 30},
    {"exchanged start and end", 50, 30, -30, 1, 50, 330, 30},
    {"across five octants", 30, 100, 310, 3, 30, 100, 310},
    {"inside one octant", 60, 50, 80, 2, 60, 50, 80},
    {"all but a piece of one octant", 25, 80, 50, 1, 25, 80, 50},
    {"angles beyond a turn", 35, 725, 1075, 1, 35, 5, 355},
    {"disc of small rings", 6, 0, 90, 12, 1, 0, 90},
};

class SectorDrawingCases : public SectorDrawingTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(SectorDrawingCases, DrawsTheBandWithinTheAngles) {
  const ArcCase& c = GetParam();
  DrawArc(display_, nullptr, kCx, kCy, c.radius, c.start, c.end, kInk, c.thickness);
  ExpectBand(c.inner, c.thickness, c.from, c.to);
}

INSTANTIATE_TEST_SUITE_P(Arcs, SectorDrawingCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(SectorDrawingTest, UpperHalfStaysAboveTheCentreRowAndReachesBothEnds) {
  DrawArc(display_, nullptr, kCx, kCy, 40, 0, 180, kInk, 1);
  const std::set<Pixel> drawn = Drawn();
  for (const Pixel& p : drawn) EXPECT_GE(p.second, 0);
  EXPECT_TRUE(drawn.count({40, 0}));
  EXPECT_TRUE(drawn.count({-40, 0}));
  EXPECT_TRUE(drawn.count({0, 40}));
}

TEST_F(SectorDrawingTest, SmallRadiusWithThickBandFillsTheQuarterDisc) {
  DrawArc(display_, nullptr, kCx, kCy, 6, 0, 90, kInk, 12);
  const std::set<Pixel> drawn = Drawn();
  // Rings 1..12: the centre stays clear, and concentric midpoint rings
  // cover the quarter disc but for their few scattered gaps.
  EXPECT_FALSE(drawn.count({0, 0}));
  EXPECT_TRUE(drawn.count({1, 0}));
  EXPECT_TRUE(drawn.count({12, 0}));
  EXPECT_TRUE(drawn.count({0, 12}));
  int inside = 0;
  int covered = 0;
  for (int x = 1; x <= 12; ++x)
    for (int y = 1; y <= 12; ++y) {
      if (std::hypot(x, y) > 11.5) continue;
      ++inside;
      covered += drawn.count({x, y}) ? 1 : 0;
    }
  EXPECT_GE(covered * 10, inside * 8) << covered << " of " << inside;
}

TEST_F(SectorDrawingTest, PixelsOutsideTheWidgetStayUntouched) {
  gui::GuiWindow window(gui::GuiRect(kCx, kCy - 60, kCx + 60, kCy));
  DrawArc(display_, &window, kCx, kCy, 50, -90, 180, kInk, 2);
  const std::set<Pixel> clipped = Drawn();
  ASSERT_FALSE(clipped.empty());
  for (const Pixel& p : clipped) {
    EXPECT_GE(p.first, 0);
    EXPECT_GE(p.second, 0);
  }
  display_.FillRect(display_.ScreenRect(), gui::kColorWhite);
  DrawArc(display_, nullptr, kCx, kCy, 50, -90, 180, kInk, 2);
  std::set<Pixel> inside;
  for (const Pixel& p : Drawn())
    if (p.first >= 0 && p.first <= 60 && p.second >= 0 && p.second <= 60) inside.insert(p);
  EXPECT_EQ(clipped, inside);
}

TEST_F(SectorDrawingTest, NothingForNoRingsOrAnglesThatAreNotNumbers) {
  DrawArc(display_, nullptr, kCx, kCy, 30, 0, 90, kInk, 0);
  DrawArc(display_, nullptr, kCx, kCy, 30, NAN, 90, kInk, 1);
  DrawArc(display_, nullptr, kCx, kCy, 30, 0, INFINITY, kInk, 1);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(SectorDrawingTest, CentreFarOffScreenIsClippedWithoutFault) {
  DrawArc(display_, nullptr, -30000, 30000, 30100, 0, 90, kInk, 3);
  DrawArc(display_, nullptr, kCx, kCy, 1 << 30, 0, 90, kInk, 1 << 30);
  SUCCEED();
}

}  // namespace
}  // namespace ostrel
