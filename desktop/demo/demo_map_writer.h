// The demonstration map set: an invented town, Korvenik, at 45 N, 16 E in an
// invented region, composed from the map file writers alone (fixed data, no
// clock, no random source, so two builds are byte for byte the same).
//
// Two containers:
//  - the base map "basemap.vkx": "meta.cfg", the icon set "bbmp4bit.ics",
//    "lay_info.ini" and ten layers over 15.5..16.5 E, 44.5..45.5 N
//    (farmland, forest, built-up areas, a lake, the river, regional roads, a
//    motorway, the place names as text objects, an airfield and the town's
//    parks) with the database "region" of their names;
//  - the detail map "detail00.imi": "add_maps.cfg" naming "town.ini", the
//    icon set "bmp4bit.ics", the town's layers over 15.9375..16.0625 E,
//    44.9375..45.0625 N (blocks, parks, school and hospital grounds, water,
//    buildings, the railway, footpaths, streets, main roads and the points
//    of interest of "townpoi.ini"), the word list "types.lst", the database
//    "korven" and the elevation data ("topo3d.ini" and one tile file).
//
// Both maps hold their search groups (name tables) in the order the Find By
// lists expect them, and the points of interest have named categories.
//
// Positions are given in metres east and north of the town centre; layer
// integers are 1/65536 degree (base map) and 1/131072 degree (detail map)
// from the lower corners of the maps' extents. docs/demo_map_set.md
// describes the town for scripted runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/mapwrite/layer_writer.h"

namespace ostrel::demo {

// Raised whenever the set's content or layout changes, so that installed
// copies are refreshed.
inline constexpr int kDemoMapVersion = 3;

inline constexpr double kDemoCentreLongitude = 16.0, kDemoCentreLatitude = 45.0;
// Metres per degree at 45 N.
inline constexpr double kDemoMetresPerDegreeLongitude = 78847.0, kDemoMetresPerDegreeLatitude = 111132.0;

struct DemoPosition {
  double east = 0, north = 0;  // metres from the town centre
};
struct DemoLonLat {
  double longitude = 0, latitude = 0;
};
DemoLonLat DemoToLonLat(DemoPosition p);

// The elevation in metres that the tile samples follow: a valley along the
// river, hills to the north and to the south-west.
double DemoHeight(DemoLonLat at);
// The river's centre line: its northing at an easting (metres).
double DemoRiverNorth(double east);

// Layer ids of the set (the layer files' headers).
enum DemoLayerId : uint16_t {
  kDemoFarmland = 101,
  kDemoForest,
  kDemoBuiltUp,
  kDemoLake,
  kDemoRiver,
  kDemoRoads,
  kDemoMotorway,
  kDemoPlaces,
  kDemoAirfields,
  kDemoRegionParks,
  kDemoBlocks = 201,
  kDemoParks,
  kDemoGrounds,
  kDemoWater,
  kDemoBuildings,
  kDemoRailway,
  kDemoFootpaths,
  kDemoStreets,
  kDemoMainRoads,
  kDemoPois,
};

// A street segment of the detail map.
struct DemoStreetSegment {
  std::string stored;  // composite name: base, 0x09 type, 0x10 prefix
  std::string shown;   // as the map shows it: "N Korvenik Ave"
  uint16_t layer = 0;  // kDemoMainRoads, kDemoStreets or kDemoFootpaths
  DemoPosition from, to;
  std::vector<mapwrite::IntPoint> points;  // detail-map layer integers
  uint32_t rangeWord = 0;        // house-number range word (short form or link)
  std::string zip;               // its postcode
  std::string district;
  mapwrite::PlacedObject object{};
  uint32_t record = 0;  // main record in the street table
};

// A point of interest: a valued point of the detail map. Its range is its
// kind (the value byte, which also picks the map icon), its category the
// district it lies in.
struct DemoPoi {
  std::string name;
  std::string kind;      // "Restaurants", "Fuel", ...
  std::string district;  // "Varenka", ...
  int range = 0, category = 0;  // 1-based numbers
  DemoPosition at;
  mapwrite::IntPoint point{};
  mapwrite::PlacedObject object{};
  uint32_t record = 0;
};

// A named area, line or text object (parks, grounds, water, railway, and
// the base map's roads, river, lake and places).
struct DemoNamedObject {
  std::string name;
  uint16_t layer = 0;
  DemoPosition at;  // a point inside it, or its label position
  mapwrite::PlacedObject object{};
  uint32_t record = 0;
};

struct DemoTown {
  std::vector<DemoStreetSegment> streets;
  std::vector<DemoPoi> pois;
  std::vector<DemoNamedObject> named;
  std::vector<std::string> kinds, districts;
  // The elevation tile: global tile column and row, spacing in degrees.
  int tileColumn = 0, tileRow = 0;
  double tileSpacing = 0;
};

struct DemoMapFiles {
  std::string baseMap, detailMap;  // container bytes
};

class DemoMapWriter {
 public:
  static constexpr const char* kBaseMapName = "basemap.vkx";
  static constexpr const char* kDetailMapName = "detail00.imi";

  // Builds both containers; throws std::logic_error when a name, limit or
  // size breaks the formats' rules.
  DemoMapFiles Build();
  // After Build: what was written where.
  const DemoTown& Town() const { return town_; }

 private:
  DemoTown town_;
};

}  // namespace ostrel::demo
