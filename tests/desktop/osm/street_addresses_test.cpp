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

// The city of a street piece's address record: its postcode's city, else
// the place whose reach holds the piece's middle best (a town's 5 km, a
// village's 2 km), the later of two alike; AddressCities, which looks only
// at the places near the piece, answers as AddressCity over every place,
// across its grid's cell edges, far north and at the pole.
TEST(StreetAddresses, AStreetPiecesCityIsTheNearestPlaceWithinItsReach) {
  OsmModel model;
  model.postcodes = {{"1010", "", {0, 0}, 1}, {"1010", "Wien", {0, 0}, 1}, {"2000", "", {0, 0}, 1}};
  const LonLat town{14.0, 46.1};  // on a cell edge of the grid
  model.places = {{PlaceKind::kTown, "Town", town, 0},
                  {PlaceKind::kVillage, "Village", Offset(14.0, 46.1, 3000, 0), 0},
                  {PlaceKind::kSuburb, "Suburb", Offset(14.0, 46.1, 2900, 0), 0},
                  {PlaceKind::kHamlet, "", Offset(14.0, 46.1, 0, -6000), 0},
                  {PlaceKind::kHamlet, "Twin A", Offset(14.0, 46.1, 0, 20000), 0},
                  {PlaceKind::kHamlet, "Twin B", Offset(14.0, 46.1, 0, 20000), 0},
                  {PlaceKind::kCity, "North City", {25.0, 80.0}, 0},
                  {PlaceKind::kCity, "Pole City", {0.0, 89.99}, 0}};
  const auto piece = [](LonLat middle) { return std::vector<LonLat>{middle, middle, middle}; };
  Street street;
  Street coded;
  coded.postcode = "1010";
  Street uncoded;
  uncoded.postcode = "2000";  // its postcode names no city: the places decide
  const struct {
    const char* what;
    const Street* street;
    LonLat middle;
    const char* city;
  } cases[] = {
      {"in the town's centre", &street, town, "Town"},
      {"4.9 km west of the town, across the cell edge", &street, Offset(14.0, 46.1, -4900, 0), "Town"},
      {"5.1 km west of it: beyond its reach", &street, Offset(14.0, 46.1, -5100, 0), ""},
      {"beside the village (a suburb nearer)", &street, Offset(14.0, 46.1, 2950, 0), "Village"},
      {"by a nameless hamlet", &street, Offset(14.0, 46.1, 0, -6000), ""},
      {"by two hamlets at one place: the later", &street, Offset(14.0, 46.1, 0, 20100), "Twin B"},
      {"9 km east of the city at 80 N", &street, Offset(25.0, 80.0, 9000, 0), "North City"},
      {"at the pole", &street, {120.0, 89.995}, "Pole City"},
      {"with a postcode of a city", &coded, Offset(14.0, 46.1, -5100, 0), "Wien"},
      {"with a postcode of no city", &uncoded, town, "Town"},
  };
  const AddressCities cities(model);
  for (const auto& c : cases) {
    EXPECT_EQ(AddressCity(model, *c.street, piece(c.middle)), c.city) << c.what;
    EXPECT_EQ(cities.Of(*c.street, piece(c.middle)), c.city) << c.what;
  }
  // A sweep around the town and far north: the grid's answer is the full
  // search's everywhere, also for a grid kept for a small area east of the
  // town (places reaching into it from outside, pieces outside it).
  const AddressCities nearTown(model, {Offset(14.0, 46.1, 2000, -1000), Offset(14.0, 46.1, 4000, 2000)});
  for (const LonLat centre : {town, LonLat{25.0, 80.0}})
    for (int i = -12; i <= 12; ++i)
      for (int j = -12; j <= 12; ++j) {
        const LonLat at = Offset(centre.lon, centre.lat, i * 900.0, j * 900.0);
        const std::string city = AddressCity(model, street, piece(at));
        EXPECT_EQ(cities.Of(street, piece(at)), city) << at.lon << " " << at.lat;
        EXPECT_EQ(nearTown.Of(street, piece(at)), city) << at.lon << " " << at.lat;
      }
  EXPECT_EQ(cities.Of(street, {}), "");
}

}  // namespace street_addresses_test
}  // namespace ostrel::desktop
