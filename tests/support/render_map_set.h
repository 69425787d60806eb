// Map sets with real content for the renderer's tests, tools and
// benchmarks, on the frame of the view fixture (tests/support/view_map_set):
// a base map over 8..12 east, 44..48 south with a lake, parks (one with an
// island), a block outline, a highway, two roads, a street, towns, an airport,
// text objects and valued points; a detail map over 9..10 x -47..-46 with
// houses and a lane. And a dense synthetic city of a chosen size.
//
// Layer integers are 1/1024 map unit from (8, -48); at the configured view
// (the image 0..383 over the whole extent) one integer is 95.75 / 1024 of a
// pixel, so integer v lies at pixel v x 0.0935.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/mapwrite/layer_writer.h"
#include "desktop/mapwrite/map_set_writer.h"
#include "tests/support/view_map_set.h"

namespace ostrel::testing {

struct RenderLayer {
  FixtureLayer layer;
  mapwrite::LayerFiles files;
};

// Layer integers of the fixture's features.
inline constexpr mapwrite::IntBox kLake{300, 300, 900, 800};
inline constexpr mapwrite::IntBox kPark{2400, 400, 3400, 1200};
inline constexpr mapwrite::IntBox kParkIsland{2700, 600, 3100, 1000};
inline constexpr mapwrite::IntBox kBlock{1200, 2600, 1800, 3200};
inline constexpr int32_t kHighwayY = 2048;   // from x 200 to 3900
inline constexpr int32_t kRoadX = 2900;      // from y 1300 to 3900
inline constexpr int32_t kInnerRoadX = 1600; // from y 1300 to 1800, through the detail map's box
inline constexpr mapwrite::IntPoint kStreetFrom{300, 3000}, kStreetTo{1000, 3700};
inline constexpr mapwrite::IntPoint kTownA{3000, 3000}, kTownB{600, 1600};
inline constexpr mapwrite::IntPoint kAirport{3500, 2600};
inline constexpr mapwrite::IntBox kHouses{1200, 1200, 1900, 1900};  // detail map
inline constexpr int32_t kLaneY = 1500;                   // detail map, from x 1100 to 2000
// The zoom level from which the detail map shows (its layers' last level).
inline constexpr uint8_t kDetailMapLevel = 12;

std::vector<RenderLayer> RenderBaseLayers();
std::vector<RenderLayer> RenderDetailLayers();
// The two maps of the render fixture (only the base map when detail is
// empty).
mapwrite::MapSetWriter RenderMapSet(const std::vector<RenderLayer>& base = RenderBaseLayers(),
                          const std::vector<RenderLayer>& detail = RenderDetailLayers());

// The named features of LabelledMapSet (layer integers) and their names.
struct NamedLine {
  const char* name;
  std::vector<mapwrite::IntPoint> points;
};
struct NamedPoint {
  const char* name;
  mapwrite::IntPoint at;
};
std::vector<NamedLine> LabelledStreets();
std::vector<NamedPoint> LabelledTowns();

// A base map (no detail map) whose streets and towns carry names in an
// attribute database ("labels": a plain table of street names for the
// street layer, one of town names for the town layer), labels shown at
// every level: the ground of the label tests on a rendered map.
mapwrite::MapSetWriter LabelledMapSet();

// A base map of a dense city over the whole extent: streets streets of
// segmentsPerStreet segments each (a grid of rows and columns), areas
// blocks and points points, with line, area and point layers of several
// styles; no detail map. Named, its streets and points carry names in an
// attribute database, as LabelledMapSet's do.
mapwrite::MapSetWriter DenseCityMapSet(int streets, int segmentsPerStreet, int areas, int points, bool named = false);

}  // namespace ostrel::testing
