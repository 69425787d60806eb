// Points along polylines and streets, and the map objects of records.
#include <gtest/gtest.h>

#include <vector>

#include "mapdb/search/address_location.h"
#include "tests/mapdb/search/map_search_fixture.h"

namespace ostrel {
namespace {

// Checks how a fraction of a line's length becomes a map point, first on bare polylines and then
// on streets given by a record reference, and how records resolve to such references. The polyline
// cases run through one table with unscaled coordinates; the fixture cases call Open() before they
// use the collection and the database. Failed lookups of references and positions are also checked
// for leaving their outputs untouched.
struct AlongCase {
  std::vector<LayerPoint> points;
  double t;
  MapUnitPoint expected;
};

TEST(PointAlongPolyline, FractionsOfTheWeightedLength) {
  const VectorConversion degrees{};
  const std::vector<LayerPoint> north = {{0, 0}, {0, 1}, {0, 3}};
  // East 2 at 60 degrees counts 1 (cos^2 = 1/4), then north 1.
  const std::vector<LayerPoint> east = {{0, -60}, {2, -60}, {2, -61}};
  // The halfway point, 4 of 8, falls on the middle segment of length zero, where dividing by the
  // segment's length would go wrong.
  const std::vector<LayerPoint> zero = {{0, 0}, {0, 4}, {0, 4}, {0, 8}};
  const AlongCase cases[] = {
      {north, 0.5, {0, 1.5}},   {north, 0, {0, 0}},   {north, -0.2, {0, 0}}, {north, 1, {0, 3}},
      {north, 7, {0, 3}},       {east, 0.5, {2, -60}}, {east, 0.25, {1, -60}}, {east, 0.75, {2, -60.5}},
      {{{5, 5}}, 0.5, {5, 5}},  {zero, 0.5, {0, 4}},  {{{3, 3}, {3, 3}}, 0.5, {3, 3}},  // zero-length segments
  };
  for (const AlongCase& c : cases) {
    const MapUnitPoint p = PointAlongPolyline(c.points.data(), uint32_t(c.points.size()), c.t, degrees);
    EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.t;
    EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.t;
  }
  // The midpoint (0, 1.5) becomes x = 0 * 0.5 + 10 = 10 and y = 1.5 * 2 - 20 = -17.
  const VectorConversion scaled{0.5, 2, 10, -20};
  const MapUnitPoint p = PointAlongPolyline(north.data(), 3, 0.5, scaled);
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, -17);
}

class AddressLocationTest : public testing::MapSearchFixture {};

TEST_F(AddressLocationTest, PointsAlongAStreetKeepToItsEnds) {
  Open();
  const RecordObjectRef main{kStreetLayer, mainStreet_.node, uint16_t(mainStreet_.slot)};
  const MapUnitPoint first = ToMap(kStreets[0].front()), last = ToMap(kStreets[0].back());
  // Unlike PointAlongPolyline, which takes t = 7 to the last point, a street sends both fractions
  // outside 0 to 1 back to its first point.
  struct Case {
    double t;
    MapUnitPoint expected;
  } cases[] = {{0, first}, {1, last}, {7, first}, {-0.2, first}};
  for (const Case& c : cases) {
    MapUnitPoint at{};
    ASSERT_TRUE(GetPointAlongStreet(*collection_, main, at, c.t)) << c.t;
    EXPECT_NEAR(at.x, c.expected.x, 1e-12) << c.t;
    EXPECT_NEAR(at.y, c.expected.y, 1e-12) << c.t;
  }
  MapUnitPoint at{};
  const RecordObjectRef diner{kFoodLayer, diner_.node, uint16_t(diner_.slot)};
  EXPECT_FALSE(GetPointAlongStreet(*collection_, diner, at, 0.5)) << "not a line";
  const RecordObjectRef missing{kStreetLayer, mainStreet_.node, 99};
  EXPECT_FALSE(GetPointAlongStreet(*collection_, missing, at, 0.5));
}

TEST_F(AddressLocationTest, RecordsWithoutAnObjectResolveToNothing) {
  Open();
  // Values that no lookup here returns, so a failed call that wrote to the reference would show.
  RecordObjectRef ref{7, 7, 7};
  EXPECT_FALSE(ResolveObjectReference(*database_, 0, 0, 0, streetConfig_, -1, -1, ref));
  // A negative reference with sub-id 0 names no link records, so it resolves to nothing as well.
  EXPECT_FALSE(ResolveObjectReference(*database_, int32_t(0x80000001u), 0, 0, streetConfig_, -1, -1, ref));
  EXPECT_EQ(ref, (RecordObjectRef{7, 7, 7})) << "left as it was";
  ASSERT_TRUE(ResolveObjectReference(*database_, 0, 3, 0, streetConfig_, -1, -1, ref)) << "object 0, sub-id 3";
  EXPECT_EQ(ref, (RecordObjectRef{kStreetLayer, 0, 3}));
  MapUnitPoint centre{1, 1}, position{2, 2};
  EXPECT_FALSE(GetObjectPositionForRecord(*database_, *collection_, 77, 1, 0, streetConfig_, -1, -1, centre, position));
  EXPECT_EQ(centre.x, 1) << "nothing fetched, nothing written";
  EXPECT_FALSE(ObjectHasOwnName(nullptr));
}

}  // namespace
}  // namespace ostrel
