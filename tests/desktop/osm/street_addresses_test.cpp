// Houses placed on their street's nearest segment (AssignAddresses) where
// the distance limit is decided: near and far of it at high latitudes,
// where a degree of longitude is short, beyond a segment's end, and on a
// name that has segments far apart.
#include "desktop/osm/street_addresses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ostrel::desktop {
namespace street_addresses_test {

constexpr double kMaxDistance = 150;
// Metres per degree of latitude on the sphere of the Earth's mean radius.
constexpr double kMetresPerDegree = 6371008.8 * 3.141592653589793 / 180;

// The place `east` and `north` metres from (lon, lat).
LonLat Offset(double lon, double lat, double east, double north) {
  return {lon + east / (kMetresPerDegree * std::cos(lat * 3.141592653589793 / 180)), lat + north / kMetresPerDegree};
}

struct Case {
  const char* what;
  std::vector<std::vector<LonLat>> segments;  // of one street, "Long St"
  LonLat house;
  int segment;  // the one it lands on, -1 for none
  bool right;   // on the right of the segment's direction
  double fraction;
};

TEST(StreetAddresses, PlacesAHouseWithinTheLimitOnItsNearestSegment) {
  const std::vector<LonLat> north70 = {{20, 70}, {20, 70.01}};
  const std::vector<LonLat> east0 = {{10, 0}, {10.01, 0}};
  const std::vector<LonLat> farAway = {{20.5, 70}, {20.5, 70.01}};
  const Case cases[] = {
      {"120 m east of a street running north at 70 N", {north70}, Offset(20, 70.005, 120, 0), 0, true, 0.5},
      {"180 m east of it", {north70}, Offset(20, 70.005, 180, 0), -1, false, 0},
      {"140 m west, the longitudes short", {north70}, Offset(20, 70.002, -140, 0), 0, false, 0.2},
      {"100 m beyond the end of a street running east", {east0}, Offset(10.01, 0, 100, 0), 0, true, 1},
      {"170 m beyond it", {east0}, Offset(10.01, 0, 170, 0), -1, false, 0},
      {"by the second of two segments 19 km apart", {north70, farAway}, Offset(20.5, 70.008, -30, 0), 1, false, 0.8},
      {"by the first of them", {north70, farAway}, Offset(20, 70.001, 30, 0), 0, true, 0.1},
  };
  for (const Case& c : cases) {
    OsmModel model;
    Street street;
    street.osmName = "Long St";
    for (const auto& points : c.segments) street.segments.push_back({0, points, {}, {}});
    model.streets.push_back(street);
    AddressPoint house;
    house.street = "Long St";
    house.number = "7";
    house.at = c.house;
    model.addresses.push_back(house);

    AssignAddresses(model, kMaxDistance);

    EXPECT_EQ(model.addresses[0].assigned, c.segment >= 0) << c.what;
    EXPECT_EQ(model.counts.unassignedAddresses, c.segment >= 0 ? 0u : 1u) << c.what;
    for (size_t s = 0; s < model.streets[0].segments.size(); ++s) {
      const StreetSegment& segment = model.streets[0].segments[s];
      const bool here = int(s) == c.segment;
      EXPECT_EQ(segment.right.houses.size(), here && c.right ? 1u : 0u) << c.what << ", segment " << s;
      EXPECT_EQ(segment.left.houses.size(), here && !c.right ? 1u : 0u) << c.what << ", segment " << s;
      if (!here) continue;
      const SideRange& side = c.right ? segment.right : segment.left;
      if (side.houses.empty()) continue;
      EXPECT_NEAR(side.houses[0].fraction, c.fraction, 0.01) << c.what;
      EXPECT_EQ(side.first, 7u) << c.what;
    }
  }
}

}  // namespace street_addresses_test
}  // namespace ostrel::desktop
