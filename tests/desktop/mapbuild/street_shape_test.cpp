// The name's piece of a street line: the longest stretch's far half (a
// street) or middle half (a main road), starting at an even-numbered point
// (1-based), on the line's own course.
#include "desktop/mapbuild/street_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/mapbuild/address_pieces.h"

namespace ostrel::desktop {
namespace {

double Length(const std::vector<LonLat>& points) {
  double metres = 0;
  for (size_t i = 1; i < points.size(); ++i) metres += MetresBetween(points[i - 1], points[i]);
  return metres;
}

struct ShapeCase {
  std::vector<LonLat> points;
  bool mainRoad;
  size_t size, start;
  double fromMetres, toMetres;  // the name's piece along the longest stretch
};

TEST(StreetShapeTest, TheNamesPieceIsTheLongestStretchsHalfStartingAtAnEvenPoint) {
  const LonLat a{14.5, 46.5}, b{14.501, 46.5}, c{14.501, 46.503}, d{14.5015, 46.503};
  const double ab = MetresBetween(a, b), bc = MetresBetween(b, c);
  const ShapeCase cases[] = {
      {{a, b}, false, 3, 1, ab / 2, ab},           // a street's far half
      {{a, b}, true, 4, 1, ab / 4, ab * 3 / 4},    // a main road's middle half
      {{a, b, c}, false, 5, 3, bc / 2, bc},        // the longer second stretch, moved on by one point
      {{a, b, c}, true, 6, 3, bc / 4, bc * 3 / 4},
      {{a, b, c, d}, false, 6, 3, bc / 2, bc},     // the longest stretch is in the middle
  };
  for (const ShapeCase& c2 : cases) {
    SCOPED_TRACE(c2.points.size());
    size_t start = 0;
    const std::vector<LonLat> shape = NamedStreetShape(c2.points, c2.mainRoad, &start);
    EXPECT_EQ(shape.size(), c2.size);
    EXPECT_EQ(start, c2.start);
    EXPECT_EQ(start % 2, 1u) << "the second, fourth, ... point";
    EXPECT_NEAR(Length(shape), Length(c2.points), 1e-6) << "on the line's own course";
    EXPECT_EQ(shape.front(), c2.points.front());
    EXPECT_EQ(shape.back(), c2.points.back());
    ASSERT_LT(start + 1, shape.size());
    EXPECT_NEAR(MetresBetween(shape[start], shape[start + 1]), c2.toMetres - c2.fromMetres, 1e-6);
  }
}

}  // namespace
}  // namespace ostrel::desktop
