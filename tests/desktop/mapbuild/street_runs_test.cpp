// A street's runs: its pieces joined through the crossings where it goes on
// within 60 degrees (either way round), thinned to a straight stretch where
// it is straight; a carriageway beside another of the same name is its
// twin, a street of the same name elsewhere is not. And a run's name pieces
// all along it, each begun at an odd-numbered point, on the run's course.
#include "desktop/mapbuild/street_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/map_set_plan.h"
#include "desktop/mapbuild/street_shape.h"

namespace ostrel::desktop::mapbuild {
namespace {

// Metres east and north of 46.5 N, 14.5 E.
LonLat At(double x, double y) {
  const double metresPerDegree = 111195;
  return {14.5 + x / (metresPerDegree * std::cos(46.5 * 3.141592653589793 / 180)), 46.5 + y / metresPerDegree};
}

double Length(const std::vector<LonLat>& points) {
  double metres = 0;
  for (size_t i = 1; i < points.size(); ++i) metres += MetresBetween(points[i - 1], points[i]);
  return metres;
}

struct RunCase {
  const char* what;
  std::vector<std::vector<std::pair<double, double>>> pieces;  // in metres, as the street's pieces run
  std::vector<size_t> runPoints;                               // each run's points, in order
  std::vector<bool> twins;
};

TEST(StreetRunsTest, PiecesJoinWhereTheStreetGoesOnAndASideBySideCarriagewayIsATwin) {
  const RunCase cases[] = {
      {"a straight street of three blocks, the middle one turned round",
       {{{0, 0}, {100, 0}}, {{200, 0}, {100, 0}}, {{200, 0}, {300, 0}}}, {2}, {false}},
      {"a street bending by 30 degrees at a crossing: one run of two stretches",
       {{{0, 0}, {100, 0}}, {{100, 0}, {187, 50}}}, {3}, {false}},
      {"a street turning a corner: two runs", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, {2, 2}, {false, false}},
      {"a fork: the straighter way goes on, the other is a run of its own",
       {{{0, 0}, {100, 0}}, {{100, 0}, {150, 80}}, {{100, 0}, {200, 5}}}, {3, 2}, {false, false}},
      {"two carriageways meeting at both ends: the second is a twin, not joined round the end",
       {{{0, 0}, {1000, 0}}, {{1000, 0}, {0, 20}}}, {2, 2}, {false, true}},
      {"a street of the same name a block away is not a twin",
       {{{0, 0}, {1000, 0}}, {{0, 100}, {1000, 100}}}, {2, 2}, {false, false}},
      {"carriageways on either side of a parallel of whole hundredths of a degree: a twin",
       {{{0, -10}, {1000, -10}}, {{1000, -10}, {0, 15}}}, {2, 2}, {false, true}},
      {"a block beside a carriageway 80 km long (across many hundredths of a degree): a twin",
       {{{0, 0}, {80000, 0}}, {{40000, 15}, {41000, 15}}}, {2, 2}, {false, true}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    Street street;
    street.name.base = "Oak";
    street.roadClass = RoadClass::kStreet;
    StreetPieces pieces;
    std::vector<size_t> indexes;
    for (const auto& line : c.pieces) {
      StreetPiece piece{&street, {}, nullptr, {}};
      for (const auto& [x, y] : line) piece.points.push_back(At(x, y));
      indexes.push_back(pieces.size());
      pieces.push_back(std::move(piece));
    }
    const std::vector<StreetRun> runs = StreetRuns(pieces, indexes, 1u << unsigned(RoadClass::kStreet));
    ASSERT_EQ(runs.size(), c.runPoints.size());
    double total = 0, joined = 0;
    for (const auto& piece : pieces) total += Length(piece.points);
    for (size_t r = 0; r < runs.size(); ++r) {
      EXPECT_EQ(runs[r].points.size(), c.runPoints[r]) << "run " << r;
      EXPECT_EQ(runs[r].twin, c.twins[r]) << "run " << r;
      EXPECT_EQ(runs[r].street, &street);
      joined += Length(runs[r].points);
    }
    EXPECT_NEAR(joined, total, 0.5) << "every piece in one run, on its course";
  }
  // Streets the layer does not take make no run.
  Street footpath;
  footpath.roadClass = RoadClass::kFootpath;
  StreetPieces paths;
  paths.push_back({&footpath, {At(0, 0), At(100, 0)}, nullptr, {}});
  EXPECT_TRUE(StreetRuns(paths, {0}, 1u << unsigned(RoadClass::kStreet)).empty());
}

TEST(StreetRunsTest, ANamesPiecesLieAllAlongTheRunEachBegunAtAnOddPoint) {
  struct PiecesCase {
    std::vector<std::pair<double, double>> line;
    size_t pieces;  // pieces of at least half the length asked for
  };
  const PiecesCase cases[] = {
      {{{0, 0}, {1000, 0}}, 3},             // three of 300 about 164, 500 and 836 m
      {{{0, 0}, {200, 0}}, 1},              // one piece of the rest of it
      {{{0, 0}, {100, 0}}, 0},              // too short for any
      {{{0, 0}, {700, 0}, {700, 650}}, 4},  // two stretches, two pieces each
  };
  for (const PiecesCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a line of " << c.line.size() << " points to " << c.line.back().first);
    std::vector<LonLat> line;
    for (const auto& [x, y] : c.line) line.push_back(At(x, y));
    const std::vector<LonLat> shape = NamedLineShape(line, kStreetRunNames);
    EXPECT_EQ(shape.front(), line.front());
    EXPECT_EQ(shape.back(), line.back());
    EXPECT_NEAR(Length(shape), Length(line), 1e-3) << "on the line's own course";
    // The draw loop offers the stretches from the second point to the
    // third, the fourth to the fifth ...: those are the pieces, the others
    // the gaps.
    size_t pieces = 0;
    for (size_t i = 1; i + 1 < shape.size(); i += 2) {
      const double metres = MetresBetween(shape[i], shape[i + 1]);
      EXPECT_LE(metres, 450 + 1e-6);
      pieces += metres >= 150 ? 1 : 0;
    }
    for (size_t i = 2; i + 1 < shape.size(); i += 2) {
      EXPECT_GE(MetresBetween(shape[i], shape[i + 1]), kStreetRunNames.gap - 1e-6) << "a gap of two pixels or more";
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

}  // namespace
}  // namespace ostrel::desktop::mapbuild
