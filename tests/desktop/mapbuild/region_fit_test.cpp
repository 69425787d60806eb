// A region too large for the map files: the town built under limits
// lowered until its detail maps pass the detail container's subfiles is
// refused, and the box proposed in its place is centred on the town's, is
// known to build, and the next larger box of the search does not; the box
// for the elevation tiles sampled at once keeps their limit.
#include "desktop/mapbuild/region_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "desktop/osm/dem_sampler.h"
#include "desktop/osm/osm_extract_reader.h"
#include "tests/desktop/osm/osm_town_fixture.h"

namespace ostrel::desktop {
namespace region_fit_test {

LonLat CentreOf(const LonLatBox& box) {
  return {(box.southWest.lon + box.northEast.lon) / 2, (box.southWest.lat + box.northEast.lat) / 2};
}

TEST(RegionFit, ATooLargeRegionGetsACentredBoxThatBuilds) {
  const OsmReadResult read = ReadOsmExtractFromMemory(testing::RivertonXml(), "riverton.osm");
  ASSERT_FALSE(read.failure) << read.failure.message;
  const OsmModel& town = read.model;
  MapBuildOptions options;
  options.setName = "Riverton";
  ASSERT_TRUE(BuildMapSet(town, nullptr, options).Ok());
  // Four objects a layer: more detail maps than one container's subfiles
  // hold.
  options.maxObjectsPerLayer = 4;
  options.nearbyReach = 0;  // the limit alone, not the maps' overlap
  const MapBuildResult refused = BuildMapSet(town, nullptr, options);
  ASSERT_FALSE(refused.Ok());

  const std::optional<LonLatBox> fitting = BuildFittingBox(town, options);
  ASSERT_TRUE(fitting.has_value());
  EXPECT_NEAR(CentreOf(*fitting).lon, CentreOf(town.bounds).lon, 1e-9);
  EXPECT_NEAR(CentreOf(*fitting).lat, CentreOf(town.bounds).lat, 1e-9);
  const OsmModel part = ModelWithin(town, *fitting);
  const MapBuildResult built = BuildMapSet(part, nullptr, options);
  EXPECT_TRUE(built.Ok()) << built.error;
  EXPECT_FALSE(part.streets.empty());
  // The box a step larger (its area doubled) holds too much.
  const double width = fitting->northEast.lon - fitting->southWest.lon;
  const double fraction = width / (town.bounds.northEast.lon - town.bounds.southWest.lon);
  ASSERT_LT(fraction, 1.0);
  const LonLatBox larger = CentredBox(town.bounds, std::min(1.0, fraction * std::sqrt(2.0)));
  EXPECT_FALSE(BuildMapSet(ModelWithin(town, larger), nullptr, options).Ok());
}

TEST(RegionFit, ThePartOfAModelWithinABoxKeepsWhatReachesIntoIt) {
  const OsmReadResult read = ReadOsmExtractFromMemory(testing::RivertonXml(), "riverton.osm");
  ASSERT_FALSE(read.failure) << read.failure.message;
  const OsmModel& town = read.model;
  const auto sw = testing::TownToLonLat(-250, -250), ne = testing::TownToLonLat(250, 250);
  const LonLatBox box{{sw.lon, sw.lat}, {ne.lon, ne.lat}};
  const OsmModel part = ModelWithin(town, box);
  EXPECT_EQ(part.bounds, box);
  size_t segments = 0;
  for (const Street& street : part.streets)
    for (const StreetSegment& segment : street.segments) {
      ++segments;
      bool reaches = false;
      for (const LonLat& at : segment.points) reaches = reaches || box.Contains(at);
      EXPECT_TRUE(reaches) << street.osmName;
    }
  EXPECT_GT(segments, 8u);
  for (const Poi& poi : part.pois) EXPECT_TRUE(box.Contains(poi.at)) << poi.name;
  EXPECT_LT(part.pois.size(), town.pois.size());
  EXPECT_LT(part.streets.size(), town.streets.size());
}

TEST(RegionFit, TheElevationBoxKeepsTheTilesLimit) {
  const LonLatBox europe{{-5, 40}, {25, 60}};
  ASSERT_GT(ElevationTilesOf(europe), kElevationTilesMost);
  const LonLatBox fitting = ElevationFittingBox(europe, kElevationTilesMost);
  EXPECT_LE(ElevationTilesOf(fitting), kElevationTilesMost);
  // Shrunk in steps of half the area: the box keeps at least a quarter of
  // the tiles it may have.
  EXPECT_GT(ElevationTilesOf(fitting), kElevationTilesMost / 4);
  EXPECT_NEAR(CentreOf(fitting).lon, 10, 1e-9);
  EXPECT_NEAR(CentreOf(fitting).lat, 50, 1e-9);
  // A tile is 128/850 degree: the count is the columns times the rows.
  const double tile = 128.0 / 850;
  const auto cells = [tile](double from, double to, double origin) {
    return std::floor((to + origin) / tile) - std::floor((from + origin) / tile) + 1;
  };
  EXPECT_EQ(ElevationTilesOf(europe), int64_t(cells(-5, 25, 180) * cells(40, 60, 90)));
  EXPECT_EQ(ElevationFittingBox(fitting, kElevationTilesMost), fitting);
}

}  // namespace region_fit_test
}  // namespace ostrel::desktop
