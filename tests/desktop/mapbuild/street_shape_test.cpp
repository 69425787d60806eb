// The pieces that carry a line's name: its straight stretches, the longest
// first and spaced apart, each a piece from an odd-numbered point (0-based)
// to the next, on the line's own course, with no two points nearer than
// the rule's gap (the draw loop would leave one out and put every later
// piece off its place).
#include "desktop/mapbuild/street_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "desktop/mapbuild/address_pieces.h"
#include "desktop/mapbuild/street_runs.h"

namespace ostrel::desktop {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Metres east and north of 14.5 E, 46.5 N.
LonLat At(double x, double y) {
  const double metresPerDegree = 111319.49;
  return {14.5 + x / (metresPerDegree * std::cos(46.5 * kPi / 180)), 46.5 + y / metresPerDegree};
}

// The metres from p to the nearest point of the line.
double FromLine(LonLat p, const std::vector<LonLat>& line) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, mapbuild::MetresFromStretch(p, line[i], line[i + 1]));
  return line.size() == 1 ? MetresBetween(p, line[0]) : best;
}

// The straight line from (x0, y0) to (x1, y1) with a point every `step`
// metres.
std::vector<LonLat> Straight(double x0, double y0, double x1, double y1, double step) {
  std::vector<LonLat> points;
  const double length = std::hypot(x1 - x0, y1 - y0);
  for (double d = 0; d < length; d += step) points.push_back(At(x0 + (x1 - x0) * d / length, y0 + (y1 - y0) * d / length));
  points.push_back(At(x1, y1));
  return points;
}

// A quarter circle of radius r about (cx, cy) from angle a0, a point every
// `step` metres, its first point left out.
void AppendBend(std::vector<LonLat>& points, double cx, double cy, double r, double a0, double turn, double step) {
  const int steps = int(std::abs(turn) * r / step);
  for (int k = 1; k <= steps; ++k) {
    const double a = a0 + turn * k / steps;
    points.push_back(At(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
}

struct ShapeCase {
  const char* what;
  std::vector<LonLat> line;
  NameRule rule;
  // The pieces (from an odd point to the next) at least `least` metres
  // long, and the metres of the longest.
  size_t pieces;
  double least, longest;
  size_t nameLength = 0;
  // Where the pieces' middles lie at the nearest to the line's ends
  // (metres along a straight line; 0: not judged).
  double nearestEnd = 0;
};

std::vector<ShapeCase> Cases() {
  const NameRule block{0.5, 8, 0.75, 0, 3, 40, 3};
  const NameRule runs{3, 40, 0.9, 300, 14, 150, 0, 34};
  const NameRule once{15, 300, 0.8, 0, 140, 0, 1};
  std::vector<ShapeCase> cases;
  // A winding street: 200 m east (a point every 10 m), a bend of radius
  // 40 m (a point every 4 m) north, 120 m west, another bend, 60 m east.
  std::vector<LonLat> winding = Straight(0, 0, 200, 0, 10);
  AppendBend(winding, 200, 40, 40, -kPi / 2, kPi, 4);
  for (const LonLat& p : Straight(200, 80, 80, 80, 10)) {
    if (!(p == winding.back())) winding.push_back(p);
  }
  AppendBend(winding, 80, 120, 40, -kPi / 2, -kPi, 4);
  for (const LonLat& p : Straight(80, 160, 140, 160, 10)) {
    if (MetresBetween(p, winding.back()) > 1) winding.push_back(p);
  }
  // The three straights (200, 120, 60 m) carry a piece each, the middle
  // three quarters: 150, 90, 45 m.
  cases.push_back({"a winding street's blocks", winding, block, 3, 40, 150});
  // Its runs: the straights of 40 m and more whose middles lie 150 m
  // apart: the longest and the last (the middle one's middle lies within
  // 150 m of the longest's); the longest (some 210 m with the bends' ends
  // within 3 m of it) on nine tenths of it.
  cases.push_back({"a winding street's runs", winding, runs, 2, 40, 190});
  // A straight road of 1000 m with a point every 25 m: one stretch, pieces
  // of 300 m about middles spread from 164 m to 836 m.
  cases.push_back({"a long straight run", Straight(0, 0, 1000, 0, 25), runs, 3, 280, 300});
  // Named once: the longest stretch only.
  std::vector<LonLat> twoStraights = Straight(0, 0, 2000, 0, 50);
  for (const LonLat& p : Straight(2000, 0, 2000, 1200, 50)) {
    if (!(p == twoStraights.back())) twoStraights.push_back(p);
  }
  cases.push_back({"a wide view's road", twoStraights, once, 1, 1500, 1600});
  // Points nearer than the gap in a curve: a line of two straights with
  // doubled points (0.5 m apart) along it.
  std::vector<LonLat> doubled;
  for (double d = 0; d <= 100; d += 10) {
    doubled.push_back(At(d, 0));
    if (d < 100) doubled.push_back(At(d + 0.5, 0.3));
  }
  for (double d = 10; d <= 60; d += 10) doubled.push_back(At(100, d));
  cases.push_back({"points nearer than the gap", doubled, block, 2, 30, 75});
  // A name of 15 characters (34 m each at the runs' last level) on a
  // straight of 700 m: its piece's middle half the name or more from the
  // ends, so the name written about it stays on the straight: one piece,
  // in the middle. Without the name, two.
  cases.push_back({"a long name's piece", Straight(0, 0, 700, 0, 10), runs, 1, 200, 300, 15, 350});
  cases.push_back({"the same without its length", Straight(0, 0, 700, 0, 10), runs, 2, 200, 300, 0, 164});
  // Too short to name.
  cases.push_back({"a short street", Straight(0, 0, 6, 0, 2), block, 0, 1, 0});
  return cases;
}

TEST(StreetShapeTest, ANamesPiecesLieOnTheStraightStretchesEachBegunAtAnOddPoint) {
  for (const ShapeCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const std::vector<LonLat> shape = NamedLineShape(c.line, c.rule, c.nameLength);
    ASSERT_GE(shape.size(), 2u);
    EXPECT_EQ(shape.front(), c.line.front());
    EXPECT_EQ(shape.back(), c.line.back());
    // On the line's own course, within the tolerance.
    for (const LonLat& p : shape) EXPECT_LE(FromLine(p, c.line), c.rule.tolerance + 1e-6);
    // No two points nearer than the gap (a short street keeps its ends).
    for (size_t i = 1; i < shape.size(); ++i) {
      if (c.pieces != 0) {
        EXPECT_GE(MetresBetween(shape[i - 1], shape[i]), c.rule.gap - 1e-3) << "points " << i - 1 << ", " << i;
      }
    }
    // The pieces the draw loop offers: from the second point to the third,
    // the fourth to the fifth ...; each straight (every point of the line
    // between its ends within the tolerance of it).
    size_t pieces = 0;
    double longest = 0;
    for (size_t i = 1; i + 1 < shape.size(); i += 2) {
      const double metres = MetresBetween(shape[i], shape[i + 1]);
      if (metres < c.least) continue;
      ++pieces;
      longest = std::max(longest, metres);
      // Straight on the line: no point along it strays from the line by
      // more than the tolerance (a piece across a bend would).
      for (int k = 1; k < 10; ++k) {
        const LonLat p{shape[i].lon + (shape[i + 1].lon - shape[i].lon) * k / 10,
                       shape[i].lat + (shape[i + 1].lat - shape[i].lat) * k / 10};
        EXPECT_LE(FromLine(p, c.line), c.rule.tolerance + 1e-6) << "piece " << i << " at " << k << " tenths";
      }
    }
    EXPECT_EQ(pieces, c.pieces);
    if (c.nearestEnd > 0) {
      double nearest = 1e300;
      for (size_t i = 1; i + 1 < shape.size(); i += 2) {
        if (MetresBetween(shape[i], shape[i + 1]) < c.least) continue;
        const LonLat middle{(shape[i].lon + shape[i + 1].lon) / 2, (shape[i].lat + shape[i + 1].lat) / 2};
        nearest = std::min({nearest, MetresBetween(middle, c.line.front()), MetresBetween(middle, c.line.back())});
      }
      EXPECT_NEAR(nearest, c.nearestEnd, 1);
    }
    EXPECT_NEAR(longest, c.longest, c.longest * 0.1 + 1e-6);
  }
}

// A rule without a gap leaves the line as it is; a line of one point or two
// keeps them.
TEST(StreetShapeTest, LinesWithoutARuleOrTooShortStayAsTheyAre) {
  const std::vector<LonLat> line = {At(0, 0), At(3, 1), At(9, 0), At(30, 4)};
  EXPECT_EQ(NamedLineShape(line, NameRule{}), line);
  EXPECT_EQ(NamedLineShape({At(0, 0)}, NameRule{0.5, 8, 0.75, 0, 3, 40, 3}), std::vector<LonLat>{At(0, 0)});
  const std::vector<LonLat> close = {At(0, 0), At(1, 0)};
  EXPECT_EQ(NamedLineShape(close, NameRule{0.5, 8, 0.75, 0, 3, 40, 3}), close);
  // A closed loop (its last point its first) keeps both ends.
  std::vector<LonLat> loop = Straight(0, 0, 100, 0, 10);
  for (const LonLat& p : Straight(100, 0, 100, 100, 10)) loop.push_back(p);
  for (const LonLat& p : Straight(100, 100, 0, 0, 10)) loop.push_back(p);
  const std::vector<LonLat> shape = NamedLineShape(loop, NameRule{0.5, 8, 0.75, 0, 3, 40, 3});
  EXPECT_EQ(shape.front(), loop.front());
  EXPECT_EQ(shape.back(), loop.back());
}

}  // namespace
}  // namespace ostrel::desktop
