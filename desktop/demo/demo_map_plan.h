// The demonstration set's plan, written as the OSM builder writes its own
// (desktop/mapbuild/map_set_plan.h, the same rows): the layers of the base
// map (the region) and of the detail map (the town), one row each with its
// file word, its objects' type and code, the table its names go to, the
// levels it is drawn and labelled at and its style, and each map's search
// groups. The writer (demo_map_writer.cpp) takes every LAYERS line, GROUPS
// line and code style from here; the town's fixed data decide what the
// layers hold.
#pragma once
#include <cstdint>

#include "desktop/demo/demo_map_layers.h"
#include "desktop/demo/demo_map_writer.h"
#include "desktop/mapbuild/map_set_plan.h"

namespace ostrel::demo::map_parts {

namespace plan = ostrel::desktop::mapbuild;
using plan::kArea;
using plan::kLine;
using plan::kPoint;
using plan::kValued;

// The base map's name tables (its database's tables in order) and its
// layers.
enum RegionTable : int { kRegionPlaceNames, kRegionRoadNames, kRegionWaterNames, kRegionAirportNames,
                         kRegionParkNames };
enum RegionRow : int { kRegionFarmland, kRegionForest, kRegionBuiltUp, kRegionLakes, kRegionRivers, kRegionRoads,
                         kRegionMotorway, kRegionPlaces, kRegionAirfields, kRegionParks, kRegionLayerCount };
// clang-format off
inline constexpr plan::LayerRow kRegionLayers[kRegionLayerCount] = {
  // name              file        type   source  code names
  //   levels                        style
  {"Farmland",         "farmland", kArea,  {},    1,   plan::NoNames(kRegionPlaceNames),
     plan::UpTo(17, 17),             {"PAIL_YELLOW", "SOLID_FILL"}},
  {"Forest",           "forest",   kArea,  {},    2,   plan::NoNames(kRegionPlaceNames),
     plan::UpTo(17, 17),             {"PAIL_GREEN", "SOLID_FILL"}},
  {"Built_up_Areas",   "builtup",  kArea,  {},    0,   plan::NoNames(kRegionPlaceNames),
     plan::UpTo(17, 17),             {"DARK_RED", "SOLID_FILL"}},
  {"Lakes",            "lakes",    kArea,  {},    0,   {kRegionWaterNames, 1},
     plan::UpTo(17, 12),             {"BLUE", "SOLID_FILL"}},
  {"Rivers",           "rivers",   kLine,  {},    0,   {kRegionWaterNames, 2},
     plan::UpTo(17, 12),             {"BLUE", "RIVER_LINE"}},
  {"Regional_Roads",   "roads",    kLine,  {},    2,   {kRegionRoadNames, 1},
     plan::UpTo(17, 12),             {"ORANGE", "HIGHWAY_LINE"}},
  {"Motorway",         "motorway", kLine,  {},    1,   {kRegionRoadNames, 2},
     plan::UpTo(17, 14),             {"RED", "HIGHWAY_LINE"}},
  // The town and the villages as city points (the city search finds them).
  {"Places",           "places",   kPoint, {},    1,   {kRegionPlaceNames, 0},
     plan::UpTo(17, 17),             {"BLACK", "SMALL_CITIES"}},
  {"Airfields",        "airfield", kArea,  {},    0,   {kRegionAirportNames, 1},
     plan::UpTo(17, 12),             {"DARK_GRAY", "SOLID_FILL"}},
  // Labelled by the detail map's parks where both are drawn.
  {"Region_Parks",     "rparks",   kArea,  {},    0,   {kRegionParkNames, 1},
     plan::UpTo(17, plan::kNoLabels), {"GREEN", "SOLID_FILL"}},
};
// clang-format on

// The base map's search groups, in the order the Find By list's rows take
// them: 2 waterways, 3 highways, 4 cities (the city group), 5 airports, 6
// parks; the land cover before them.
inline constexpr plan::SearchGroup kRegionGroups[] = {
    {"LAND", {{kRegionFarmland}, {kRegionForest}}},
    {"BUILT_UP", {{kRegionBuiltUp}}},
    {"WATER", {{kRegionLakes, 1}, {kRegionRivers, 2}}},
    {"ROADS", {{kRegionRoads, 1}, {kRegionMotorway, 2}}},
    {"CITIES", {{kRegionPlaces}}},
    {"AIRPORTS", {{kRegionAirfields}}},
    {"PARKS", {{kRegionParks}}},
};
inline constexpr int kRegionCityGroup = 4;

// The detail map's name tables and its layers: the town's, and the points of
// interest last, in a configuration of their own.
enum TownTable : int { kTownPoiTable, kTownStreetTable, kTownPlaceTable, kTownWaterTable, kTownParkTable };
enum TownRow : int { kTownBlocks, kTownParks, kTownGrounds, kTownWater, kTownBuildings, kTownRailway,
                       kTownFootpaths, kTownStreets, kTownMainRoads, kTownPois, kTownLayerCount };
// clang-format off
inline constexpr plan::LayerRow kTownLayers[kTownLayerCount] = {
  // name                file        type     source code names
  //   levels                                        style
  {"Blocks",             "blocks",   kArea,   {},    0,   plan::NoNames(kTownPlaceTable),
     plan::UpTo(kDetailLastLevel, 1),                  {"PAIL_YELLOW", "SOLID_FILL"}},
  {"Parks",              "parks",    kArea,   {},    0,   {kTownParkTable, 1},
     plan::UpTo(kDetailLastLevel, 6),                  {"GREEN", "SOLID_FILL"}},
  {"Grounds",            "grounds",  kArea,   {},    0,   {kTownPlaceTable, 1},
     plan::UpTo(kDetailLastLevel, 5),                  {"DARK_RED", "SOLID_FILL"}},
  {"Water",              "water",    kArea,   {},    0,   {kTownWaterTable, 1},
     plan::UpTo(kDetailLastLevel, 7),                  {"BLUE", "SOLID_FILL"}},
  {"Buildings",          "building", kArea,   {},    0,   plan::NoNames(kTownPlaceTable),
     plan::UpTo(5, 1),                               {"LIGHT_GRAY", "SOLID_FILL"}},
  {"Railway",            "railway",  kLine,   {},    0,   {kTownPlaceTable, 2},
     plan::UpTo(kDetailLastLevel, 6),                  {"BLACK", "US_RAIL_ROAD"}},
  // A street's code and record category are its street table category.
  {"Footpaths",          "footpath", kLine,   {},    3,   {kTownStreetTable, 3},
     plan::UpTo(5, kFootpathNamesLast),              {"BROWN", "DOT_LINE"}},
  {"Streets",            "streets",  kLine,   {},    2,   {kTownStreetTable, 2},
     plan::UpTo(7, kStreetNamesLast),                {"YELLOW", "US_STATE_HW_LINE"}},
  {"Main_Roads",         "mainroad", kLine,   {},    1,   {kTownStreetTable, 1},
     plan::UpTo(kDetailLastLevel, kMainRoadNamesLast), {"ORANGE", "HIGHWAY_LINE"}},
  {"Points_of_Interest", "pois",     kValued, {},    0,   {kTownPoiTable, 0},
     plan::UpTo(kPoiLastLevel, 4),               {"BLACK", "NOTHING_POINT"}},
};
// clang-format on

// The detail map's search groups, in the order the map group's fixed Find By
// rows take them: 0 streets (also the address search), 2 waterways, 3
// parks; the grounds and the railway between; the points of interest follow.
inline constexpr plan::SearchGroup kTownGroups[] = {
    {"STREETS", {{kTownMainRoads, 1}, {kTownStreets, 2}, {kTownFootpaths, 3}}},
    {"PLACES", {{kTownGrounds, 1}, {kTownRailway, 2}}},
    {"WATER", {{kTownWater, 1}}},
    {"PARKS", {{kTownParks, 1}}},
};
inline constexpr int kTownStreetGroup = 0;

static_assert(kTownPois == kTownLayerCount - 1 && kTownLayers[kTownPois].type == kValued);

}  // namespace ostrel::demo::map_parts
