// The plan of a built map set, read by the builder: the layers of the base
// map and of each detail map, one row each (what of the model it takes,
// where its names go, the zoom levels it is drawn and labelled at, its
// colour and style), the search groups, and the numbers that fix the
// maps' grids and limits. A change of a layer's levels or style, or of
// which layer takes what, is an edit of its row here; the checks at the
// end of this file hold every kind of the model to one layer of the
// detail maps and the base map's roads to the model's rule.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mapbuild/street_shape.h"
#include "desktop/mapwrite/layer_writer.h"
#include "desktop/osm/osm_model.h"

namespace ostrel::desktop::mapbuild {

// ---- Grids and limits --------------------------------------------------------------

// Layer integers per degree: the base map's and the detail maps'.
inline constexpr double kBaseUnitsPerDegree = 65536, kDetailUnitsPerDegree = 131072;
// Map boxes are whole 1/64 degrees, so that their corners are exact in the
// layer files' 32-bit floats.
inline constexpr double kBoxStep = 64;
// The deepest index cells hold about this many layer integers.
inline constexpr int32_t kIndexCell = 1024;
// The most points a line object takes; longer lines are written in pieces.
inline constexpr size_t kLinePieceMost = 4000;
// Where a longer named line's pieces begin: every this many points, each
// piece sharing its first point with the last of the piece before it. The
// map view offers a line's name only on the first 255 screen points after
// its first (its label point buffer), on its pieces from the second point
// to the third (the fourth to the fifth ...): a named line is written in
// objects of at most 255 points, each begun at an even point of the line,
// so that every object offers the pieces the line's shape gave its name
// (NamedLineShape) wherever it lies. Before, a winding river's or road's
// name stood only near the start of its line (its first 255 points), and
// past a 4,000-point piece the pieces offered were the gaps between them.
inline constexpr size_t kNamedLinePieceStep = 254;
// Layer ids: the base map's from 101 in row order; detail map m's from
// 200 + 32 m.
inline constexpr uint16_t kBaseFirstLayerId = 101;
inline constexpr uint16_t kDetailFirstLayerId = 200, kDetailLayerIdsPerMap = 32;
// Detail maps are named by two letters; a part is halved at most this
// often before the set is refused.
inline constexpr size_t kDetailMapsMost = 26 * 26;
inline constexpr int kSplitDepthMost = 24;
// The maps' VERSION is "1.0" and this.
inline constexpr int kMapVersion = 1;
// A detail map's START_SCALE.
inline constexpr const char* kDetailStartScale = "5000";
// The base map's METRICINFO.
inline constexpr const char* kBaseMetricInfo = "215000";

// ---- Zoom levels (1 the closest) --------------------------------------------------------

// The levels are the program's scale ladder: 1 to 17 the map scales 15,
// 50, 100, 200 (450 ft), 500 (0.20 mi), 1000 (0.40 mi), 3000 (1.2 mi), 5000,
// 10000 ... 2000000 (docs/map_builder.md has the plan as a table).
inline constexpr int kFirstLevel = 1;
// The base map is drawn at every level, the detail maps up to level 8 (from
// level 9 the base map is alone in view), their points of interest up to 6
// and the buildings up to 5.
inline constexpr int kBaseLastLevel = 17;
inline constexpr int kDetailLastLevel = 8;
inline constexpr int kPoiLastLevel = 6, kSmallLastLevel = 5;
// The streets: up to level 3 their pieces (a line a block, with its record
// and house numbers), named on them; from level 4 their runs (the pieces
// joined through the crossings), where a block is too short on the screen
// for a name: the streets' runs up to level 5 (at 6 a town's streets 80 m
// apart would be 7 pixels apart, their casings two thirds of the view), the
// main roads' up to the detail maps' last. The footpaths are drawn and
// named up to level 4.
inline constexpr int kPiecesLastLevel = 3, kRunsFirstLevel = 4, kStreetRunsLastLevel = 5;
// The main roads' runs carry their names on pieces along them up to level
// 6, and from level 7 (a view of 13 km) once, on their longest stretch.
inline constexpr int kMainRoadPiecesLastLevel = 6, kMainRoadWideFirstLevel = 7;
inline constexpr int kFootpathLastLevel = 4;
// Names: the base map's lakes, rivers, roads and airfields up to level 12,
// its motorways up to 14; the detail maps' parks and railways up to 6, water
// up to 7, the streets' runs up to 5 and the main roads' up to 7, points of
// interest up to 4. A last level before the first labels nothing; the
// detail maps' unnamed layers are labelled at level 1 alone.
inline constexpr int kBaseNamesLast = 12, kMotorwayNamesLast = 14, kNoLabels = 0;
inline constexpr int kParkNamesLast = 6, kWaterNamesLast = 7, kRailwayNamesLast = 6;
inline constexpr int kMainRoadNamesLast = 7, kPoiNamesLast = 4;
inline constexpr int kUnnamedLabelLast = 1;

struct LevelRange {
  int first = kFirstLevel;
  int last = kFirstLevel;
};
// The levels a layer is drawn at and labelled at (its lines' labels too).
struct Levels {
  LevelRange draw, label;
};
constexpr Levels UpTo(int drawLast, int labelLast) { return {{kFirstLevel, drawLast}, {kFirstLevel, labelLast}}; }
constexpr Levels From(int first, int drawLast, int labelLast) { return {{first, drawLast}, {first, labelLast}}; }

// A place point's code is its rank: the map view gives a point's label its
// code as its priority where labels compete for room (the places' name
// tables map no code from 2 up), so a city's name stands before a town's,
// a town's before a village's. By PlaceKind: city, town, village, hamlet,
// suburb, neighbourhood.
inline constexpr uint8_t kPlaceRank[] = {7, 6, 5, 3, 4, 2};
static_assert(std::size(kPlaceRank) == size_t(PlaceKind::kNeighbourhood) + 1);
static_assert(kPlaceRank[size_t(PlaceKind::kCity)] > kPlaceRank[size_t(PlaceKind::kTown)] &&
              kPlaceRank[size_t(PlaceKind::kTown)] > kPlaceRank[size_t(PlaceKind::kVillage)] &&
              kPlaceRank[size_t(PlaceKind::kVillage)] > kPlaceRank[size_t(PlaceKind::kHamlet)]);

// ---- Styles --------------------------------------------------------------------------

struct Style {
  const char* colour;
  const char* pattern;
};
// The display has 16 colours: the maps set five of their own, in the slots
// of ORANGE (roads), CYAN (CUST_COLOR2: white, the detail maps' built-up
// areas), PAIL_YELLOW (farmland), PAIL_GREEN (forest) and DARK_RED (grey:
// the buildings, and the base map's built-up areas). A built-up area of a
// detail map is as light as the paper, so that its buildings stand out on
// it and the black names with their white halo read on it and on its
// streets; from level 9 the base map's built-up areas are grey.
inline constexpr const char* kCustomColours = "5 1 FFA500 2 FFFFFF 4 F0F0C0 5 C0E0C0 6 8F8F8F";
inline constexpr const char* kDetailBuiltUpColour = "CUST_COLOR2";
// The POI kinds' symbols and badge colours, in the order of PoiCategory
// (the value byte of a valued point is the category + 1).
inline constexpr const char* kPoiSymbols[kPoiCategoryCount] = {
    "RESTUARANTS", "FUEL", "HOTEL", "MUSEUM", "FIRST_AID", "ATM", "BUS_STATION", "BOX"};
inline constexpr uint8_t kPoiColours[kPoiCategoryCount] = {7, 9, 6, 11, 5, 2, 3, 13};
// Their rank: the stations, health, sights and lodging a reader looks for
// before food, fuel, cash and shops. By PoiCategory. The map view places
// the icons of a view by the order the POI configuration lists the
// categories' icons in (POI_CAT2ICON, the highest rank first), leaving out
// one that would cover a label or an icon placed before it; within a rank,
// in the layer's order, so the builder also writes the points of interest
// of the higher rank first.
inline constexpr uint8_t kPoiRank[kPoiCategoryCount] = {3, 4, 5, 6, 7, 2, 8, 1};

// The POI_CAT2ICON value: every category's value byte (the category + 1)
// and icon, the highest rank first ("8 7 BUS_STATION 5 FIRST_AID ...").
inline std::string PoiIconsByRank() {
  int order[kPoiCategoryCount];
  for (int k = 0; k < kPoiCategoryCount; ++k) order[k] = k;
  std::stable_sort(std::begin(order), std::end(order), [](int a, int b) { return kPoiRank[a] > kPoiRank[b]; });
  std::string icons = std::to_string(kPoiCategoryCount);
  for (int k : order) icons += " " + std::to_string(k + 1) + " " + kPoiSymbols[k];
  return icons;
}
// The data's licence asks for the credit "(c) OpenStreetMap contributors"
// (Windows-1252: 0xA9 is the copyright sign). A notice line holds at most
// 23 characters: the credit takes two, which the notices show one under
// the other.
inline constexpr const char* kCredit[2] = {"\xA9 OpenStreetMap", "contributors"};
inline constexpr size_t kNoticeLineMost = 23;

// ---- What a layer takes --------------------------------------------------------------

// The model's collections a layer may take from.
// kRuns: the streets' runs (street_runs.h), by road class as kStreets.
enum class Feed : uint8_t { kAreas, kLines, kStreets, kRuns, kPlaces, kPois };

// A layer's source: a collection and the kinds of it taken (one bit each:
// AreaKind, LineKind, RoadClass, PlaceKind); areas smaller than
// leastSquareMetres are left out. A named line carries its name on the
// pieces its name rule makes (street_shape.h; no rule: the line as it is).
struct Source {
  Feed feed = Feed::kAreas;
  uint32_t kinds = 0;
  double leastSquareMetres = 0;
  NameRule names{};
  constexpr bool Takes(Feed f, unsigned kind) const { return feed == f && (kinds >> kind & 1u) != 0; }
};

template <class... Kind>
constexpr uint32_t KindBits(Kind... kinds) {
  return ((uint32_t{1} << static_cast<unsigned>(kinds)) | ...);
}
constexpr Source AreasOf(AreaKind kind, double leastSquareMetres = 0) {
  return {Feed::kAreas, KindBits(kind), leastSquareMetres};
}
template <class... Kind>
constexpr Source LinesOf(Kind... kinds) {
  return {Feed::kLines, KindBits(kinds...)};
}
template <class... Kind>
constexpr Source RoadsOf(Kind... classes) {
  return {Feed::kStreets, KindBits(classes...)};
}
// The streets of one category of the street table, their names by the
// rule.
constexpr Source StreetsOf(StreetCategory category, NameRule names = {}) {
  Source source{Feed::kStreets, 0};
  for (unsigned c = 0; c <= unsigned(RoadClass::kFootpath); ++c)
    if (StreetCategoryOf(RoadClass(c)) == category) source.kinds |= KindBits(c);
  source.names = names;
  return source;
}
// The runs of the streets of one category, their names by the rule.
constexpr Source RunsOf(StreetCategory category, NameRule names = {}) {
  Source source = StreetsOf(category, names);
  source.feed = Feed::kRuns;
  return source;
}
// The source's lines named by the rule.
constexpr Source Named(Source source, NameRule names) {
  source.names = names;
  return source;
}
template <class... Kind>
constexpr Source PlacesOf(Kind... kinds) {
  return {Feed::kPlaces, KindBits(kinds...)};
}
constexpr Source EveryPlace() {
  return PlacesOf(PlaceKind::kCity, PlaceKind::kTown, PlaceKind::kVillage, PlaceKind::kHamlet, PlaceKind::kSuburb,
                  PlaceKind::kNeighbourhood);
}
constexpr Source Pois() { return {Feed::kPois, 0}; }

// A park this large (square metres) is also drawn on the base map.
inline constexpr double kLargePark = 100000;

// ---- Names along lines --------------------------------------------------------------------

// Where a line's name may stand (street_shape.h): the draw loop writes it
// straight along a piece of the line, fitted about the piece's middle, and
// only where the piece is at least half the name's width on the screen.
// The pixels a metre of the levels: 5.8 at 1, 1.75 at 2, 0.88 at 3, 0.44
// at 4 (450 ft), 0.18 at 5 (0.20 mi), 0.09 at 6 (0.40 mi), 0.03 at 7
// (1.2 mi), 0.018 at 8. A rule's gap is two and a half pixels at the last
// level its layer is drawn at.
//
// A street's piece (a block, drawn up to level 3): points within half a
// metre of a chord (3 pixels at level 1, under half a pixel at 3) make a
// straight stretch; the three longest 40 m apart carry the name on their
// middle three quarters; points 3 m apart at least. A main road's the
// middle half: its name clear of the crossings at both ends. A footpath's
// (drawn to level 4) points 6 m apart.
//                                      tolerance least share piece gap spacing most
inline constexpr NameRule kStreetPieceNames{0.5, 8, 0.75, 0, 3, 40, 3};
inline constexpr NameRule kMainRoadPieceNames{0.5, 8, 0.5, 0, 3, 40, 3};
inline constexpr NameRule kFootpathNames{0.5, 8, 0.75, 0, 6, 40, 3};
// The streets' runs (levels 4 and 5): points within 3 m of a chord (1.3
// pixels at level 4); every stretch of 40 m and more, 150 m apart, the
// long ones pieces of 300 m every 314 m or so, gaps of 14 m, none nearer a
// stretch's end than half the name at 0.20 mi (a character of the names'
// font, some 6 pixels, 34 m there). The main roads' runs (to level 6):
// pieces of 500 m, gaps of 28 m, half the name at 0.40 mi (68 m a
// character) from the ends. At level 7, the wide view's one level of
// names, the main roads named once: within 15 m (half a pixel at level
// 7), the longest stretch's middle, where the name fits the stretch (200 m
// a character there).
inline constexpr NameRule kStreetRunNames{3, 40, 0.9, 300, 14, 150, 0, 34};
inline constexpr NameRule kMainRoadRunNames{3, 60, 0.9, 500, 28, 250, 0, 68};
inline constexpr NameRule kMainRoadWideNames{15, 300, 0.8, 0, 140, 0, 1, 200, true};
// Rivers, streams and canals (drawn at every level of the detail maps, one
// line for all): within half a metre of a chord, every stretch of 30 m
// and more, 150 m apart, on its middle; points 14 m apart (two and a half
// pixels at 0.20 mi; coarser, the draw loop may leave out a point and
// offer the name on a neighbouring stretch instead, which is as straight).
inline constexpr NameRule kWaterwayNames{0.5, 30, 0.8, 0, 14, 150, 0};

// ---- The layer rows --------------------------------------------------------------------

// Where a layer's names go: the map's name table (the number its LAYERS
// line gives) and the category of their records there; kNoNames: its
// objects keep no names.
inline constexpr int kNoNames = -1;
struct Names {
  int table = 0;
  int category = kNoNames;
  constexpr bool Kept() const { return category != kNoNames; }
};
constexpr Names NoNames(int lineTable) { return {lineTable, kNoNames}; }

struct LayerRow {
  const char* name;  // the LAYERS name (detail maps after the first add "_2", "_3" ...)
  const char* file;  // the layer files' word (detail maps: after the map's code)
  uint8_t type;      // the layer file's type: kArea, kLine, kPoint or kValued
  Source source;
  uint8_t code;      // its objects' attribute code (a valued point carries its own values)
  Names names;
  Levels levels;
  Style style;
};

using mapwrite::layer_type::kArea;
using mapwrite::layer_type::kLine;
using mapwrite::layer_type::kPoint;
using mapwrite::layer_type::kValued;

// The base map, over the whole extract.
enum BaseTable : int { kBasePlaceNames, kBaseRoadNames, kBaseWaterNames, kBaseAirportNames, kBaseParkNames,
                       kBaseTableCount };
enum BaseLayer : int {
  kBaseFarmland, kBaseForest, kBaseBuiltUp, kBaseLakes, kBaseRivers, kBaseRoads, kBaseMotorways, kBasePlaces,
  kBaseAirfields, kBaseParks, kBaseLayerCount
};
// clang-format off
inline constexpr LayerRow kBaseLayers[kBaseLayerCount] = {
  // name              file        type    source                                             code names
  //   levels                                        style
  {"Farmland",         "farmland", kArea,  AreasOf(AreaKind::kFarmland),                      1, NoNames(kBasePlaceNames),
     UpTo(kBaseLastLevel, kBaseLastLevel),           {"PAIL_YELLOW", "SOLID_FILL"}},
  {"Forest",           "forest",   kArea,  AreasOf(AreaKind::kForest),                        2, NoNames(kBasePlaceNames),
     UpTo(kBaseLastLevel, kBaseLastLevel),           {"PAIL_GREEN", "SOLID_FILL"}},
  {"Built_up_Areas",   "builtup",  kArea,  AreasOf(AreaKind::kBuiltUp),                       0, NoNames(kBasePlaceNames),
     UpTo(kBaseLastLevel, kBaseLastLevel),           {"DARK_RED", "SOLID_FILL"}},
  {"Lakes",            "lakes",    kArea,  AreasOf(AreaKind::kWater),                         0, {kBaseWaterNames, 1},
     UpTo(kBaseLastLevel, kBaseNamesLast),           {"BLUE", "SOLID_FILL"}},
  {"Rivers",           "rivers",   kLine,  LinesOf(LineKind::kRiver, LineKind::kCanal),       0, {kBaseWaterNames, 2},
     UpTo(kBaseLastLevel, kBaseNamesLast),           {"BLUE", "RIVER_LINE"}},
  {"Regional_Roads",   "roads",    kLine,  RoadsOf(RoadClass::kTrunk, RoadClass::kPrimary),   2, {kBaseRoadNames, 1},
     UpTo(kBaseLastLevel, kBaseNamesLast),           {"ORANGE", "HIGHWAY_LINE"}},
  {"Motorway",         "motorway", kLine,  RoadsOf(RoadClass::kMotorway),                     1, {kBaseRoadNames, 2},
     UpTo(kBaseLastLevel, kMotorwayNamesLast),       {"RED", "HIGHWAY_LINE"}},
  // The cities, towns and villages as city points (the city search finds them).
  {"Places",           "places",   kPoint, PlacesOf(PlaceKind::kCity, PlaceKind::kTown, PlaceKind::kVillage),
                                                                                              1, {kBasePlaceNames, 0},
     UpTo(kBaseLastLevel, kBaseLastLevel),           {"BLACK", "SMALL_CITIES"}},
  {"Airfields",        "airfield", kArea,  AreasOf(AreaKind::kAirfield),                      0, {kBaseAirportNames, 1},
     UpTo(kBaseLastLevel, kBaseNamesLast),           {"DARK_GRAY", "SOLID_FILL"}},
  // Labelled by the detail maps' parks where both are drawn.
  {"Region_Parks",     "rparks",   kArea,  AreasOf(AreaKind::kPark, kLargePark),              0, {kBaseParkNames, 1},
     UpTo(kBaseLastLevel, kNoLabels),                {"GREEN", "SOLID_FILL"}},
};
// clang-format on

// Detail map m: the land cover first, under everything else (while a
// detail map is in view the base map draws none of its areas, so the detail
// maps carry the base map's forest, farmland and airfields too, at the
// levels of their other areas); the points of interest last, in a
// configuration of their own.
// The runs' names are a table of their own, in no search group: the street
// table's records are the pieces'.
enum DetailTable : int { kPoiTable, kStreetTable, kPlaceTable, kWaterTable, kParkTable, kRunTable,
                         kDetailTableCount };
enum DetailLayer : int {
  kFarmlandLayer, kForestLayer, kBuiltUpLayer, kAirfieldLayer, kParkLayer, kWaterLayer, kRiverLayer, kBuildingLayer,
  kRailwayLayer, kPlaceLayer, kFootpathLayer, kStreetLayer, kMainRoadLayer, kStreetRunLayer, kMainRoadRunLayer,
  kMainRoadWideLayer, kPoiLayer, kDetailLayerCount
};
// clang-format off
inline constexpr LayerRow kDetailLayers[kDetailLayerCount] = {
  // name                 file    type     source                                            code names
  //   levels                                        style
  {"Fields",              "farm", kArea,   AreasOf(AreaKind::kFarmland),                     0, NoNames(kPlaceTable),
     UpTo(kDetailLastLevel, kUnnamedLabelLast),      {"PAIL_YELLOW", "SOLID_FILL"}},
  {"Woodland",            "wood", kArea,   AreasOf(AreaKind::kForest),                       0, NoNames(kPlaceTable),
     UpTo(kDetailLastLevel, kUnnamedLabelLast),      {"PAIL_GREEN", "SOLID_FILL"}},
  {"Built_up",            "bup",  kArea,   AreasOf(AreaKind::kBuiltUp),                      0, NoNames(kPlaceTable),
     UpTo(kDetailLastLevel, kUnnamedLabelLast),      {kDetailBuiltUpColour, "SOLID_FILL"}},
  // The airfields' names are the base map's (AIRPORTS).
  {"Airfield_Grounds",    "aero", kArea,   AreasOf(AreaKind::kAirfield),                     0, NoNames(kPlaceTable),
     UpTo(kDetailLastLevel, kUnnamedLabelLast),      {"DARK_GRAY", "SOLID_FILL"}},
  {"Parks",               "park", kArea,   AreasOf(AreaKind::kPark),                         0, {kParkTable, 1},
     UpTo(kDetailLastLevel, kParkNamesLast),         {"GREEN", "SOLID_FILL"}},
  {"Water",               "watr", kArea,   AreasOf(AreaKind::kWater),                        0, {kWaterTable, 1},
     UpTo(kDetailLastLevel, kWaterNamesLast),        {"BLUE", "SOLID_FILL"}},
  {"Waterways",           "rivr", kLine,   Named(LinesOf(LineKind::kRiver, LineKind::kStream, LineKind::kCanal),
                                                 kWaterwayNames),
                                                                                             0, {kWaterTable, 2},
     UpTo(kDetailLastLevel, kWaterNamesLast),        {"BLUE", "RIVER_LINE"}},
  {"Buildings",           "bldg", kArea,   AreasOf(AreaKind::kBuilding),                     0, NoNames(kPlaceTable),
     UpTo(kSmallLastLevel, kUnnamedLabelLast),       {"DARK_RED", "SOLID_FILL"}},
  {"Railway",             "rail", kLine,   LinesOf(LineKind::kRailway),                      0, {kPlaceTable, 2},
     UpTo(kDetailLastLevel, kRailwayNamesLast),      {"BLACK", "US_RAIL_ROAD"}},
  {"Localities",          "plac", kPoint,  EveryPlace(),                                     1, {kPlaceTable, 1},
     UpTo(kDetailLastLevel, kDetailLastLevel),       {"BLACK", "SMALL_CITIES"}},
  // A street's code and record category are its street table category.
  {"Footpaths",           "foot", kLine,   StreetsOf(StreetCategory::kFootpath, kFootpathNames), 3, {kStreetTable, 3},
     UpTo(kFootpathLastLevel, kFootpathLastLevel),   {"BROWN", "DOT_LINE"}},
  {"Streets",             "strt", kLine,   StreetsOf(StreetCategory::kStreet, kStreetPieceNames), 2, {kStreetTable, 2},
     UpTo(kPiecesLastLevel, kPiecesLastLevel),       {"YELLOW", "US_STATE_HW_LINE"}},
  {"Main_Roads",          "road", kLine,   StreetsOf(StreetCategory::kMainRoad, kMainRoadPieceNames), 1, {kStreetTable, 1},
     UpTo(kPiecesLastLevel, kPiecesLastLevel),       {"ORANGE", "HIGHWAY_LINE"}},
  // The runs: drawn as the pieces; a street's named on its straight
  // stretches, every 300 m or so along a long one (a name of 16 characters
  // fits 300 m at level 5), a main road's every 500 m (at level 6), and
  // from level 7 once.
  {"Street_Runs",         "srun", kLine,   RunsOf(StreetCategory::kStreet, kStreetRunNames), 2, {kRunTable, 2},
     From(kRunsFirstLevel, kStreetRunsLastLevel, kStreetRunsLastLevel),
                                                     {"YELLOW", "US_STATE_HW_LINE"}},
  {"Main_Road_Runs",      "rrun", kLine,   RunsOf(StreetCategory::kMainRoad, kMainRoadRunNames), 1, {kRunTable, 1},
     From(kRunsFirstLevel, kMainRoadPiecesLastLevel, kMainRoadPiecesLastLevel),
                                                     {"ORANGE", "HIGHWAY_LINE"}},
  {"Main_Roads_Wide",     "rwid", kLine,   RunsOf(StreetCategory::kMainRoad, kMainRoadWideNames), 1, {kRunTable, 1},
     From(kMainRoadWideFirstLevel, kDetailLastLevel, kMainRoadNamesLast),
                                                     {"ORANGE", "HIGHWAY_LINE"}},
  {"Points_of_Interest",  "poi",  kValued, Pois(),                                           0, {kPoiTable, 0},
     UpTo(kPoiLastLevel, kPoiNamesLast),             {"BLACK", "NOTHING_POINT"}},
};
// clang-format on

// ---- Search groups --------------------------------------------------------------------

// A member of a search group: a layer and the category its group row names
// (0: none).
struct GroupMember {
  int layer = -1;  // -1: no member
  int category = 0;
};
struct SearchGroup {
  const char* name;
  GroupMember members[3];
};

// The base map's, in the order the Find By list's rows take them: 2
// waterways, 3 highways, 4 cities (the city group), 5 airports, 6 parks;
// the land cover before them.
inline constexpr SearchGroup kBaseGroups[] = {
    {"LAND", {{kBaseFarmland}, {kBaseForest}}},
    {"BUILT_UP", {{kBaseBuiltUp}}},
    {"WATER", {{kBaseLakes, 1}, {kBaseRivers, 2}}},
    {"ROADS", {{kBaseRoads, 1}, {kBaseMotorways, 2}}},
    {"CITIES", {{kBasePlaces}}},
    {"AIRPORTS", {{kBaseAirfields}}},
    {"PARKS", {{kBaseParks}}},
};
inline constexpr int kBaseCityGroup = 4;

// A detail map's, in the order the map group's fixed Find By rows take
// them: 0 streets (also the address search, with the street word lists),
// 2 waterways, 3 parks; the places and the railway between; the points of
// interest follow.
inline constexpr SearchGroup kDetailGroups[] = {
    {"STREETS", {{kMainRoadLayer, 1}, {kStreetLayer, 2}, {kFootpathLayer, 3}}},
    {"PLACES", {{kPlaceLayer, 1}, {kRailwayLayer, 2}}},
    {"WATER", {{kWaterLayer, 1}, {kRiverLayer, 2}}},
    {"PARKS", {{kParkLayer, 1}}},
};
inline constexpr int kDetailStreetGroup = 0;

// ---- Reading the rows ------------------------------------------------------------------

// The first layer whose source takes the kind, or -1.
constexpr int LayerTaking(std::span<const LayerRow> rows, Feed feed, unsigned kind) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].source.Takes(feed, kind)) return int(i);
  return -1;
}
constexpr int LayerOf(std::span<const LayerRow> rows, AreaKind kind) {
  return LayerTaking(rows, Feed::kAreas, unsigned(kind));
}
constexpr int LayerOf(std::span<const LayerRow> rows, LineKind kind) {
  return LayerTaking(rows, Feed::kLines, unsigned(kind));
}
constexpr int LayerOf(std::span<const LayerRow> rows, RoadClass roadClass) {
  return LayerTaking(rows, Feed::kStreets, unsigned(roadClass));
}
constexpr int LayerOf(std::span<const LayerRow> rows, PlaceKind kind) {
  return LayerTaking(rows, Feed::kPlaces, unsigned(kind));
}

// The lines below are written here, in the header, for every set planned
// with these rows: the builder's and the demonstration town's
// (desktop/demo/demo_map_plan.h), which stands on no reader of the model.

// A LAYERS line's cache limit and enabled flag, and the details (the
// Details setting's steps) it gives levels for.
inline constexpr const char* kLayerCacheAndEnabled = "100 1";
inline constexpr int kDetailSteps = 5;

// The layer's line of the LAYERS section: name, file, cache limit, enabled,
// table, then for each of the five details the draw, label and line-label
// first and last levels, the colour and the style.
inline std::string LayersLine(const LayerRow& row, const std::string& name, const std::string& file) {
  std::string line = name + " " + file + " " + kLayerCacheAndEnabled + " " + std::to_string(row.names.table);
  const Levels& l = row.levels;
  const int levels[6] = {l.draw.first, l.draw.last, l.label.first, l.label.last, l.label.first, l.label.last};
  for (int d = 0; d < kDetailSteps; ++d)
    for (int level : levels) line += " " + std::to_string(level);
  return line + " " + row.style.colour + " " + row.style.pattern;
}

// A GROUPS line: the name, the member count, each member's layer and
// category ("WATER 2 3 ( 1 ) 4 ( 2 )").
inline std::string GroupLine(const SearchGroup& group) {
  std::string members;
  int count = 0;
  for (const GroupMember& member : group.members) {
    if (member.layer < 0) continue;
    ++count;
    members += " " + std::to_string(member.layer) + " ( ";
    if (member.category != 0) members += std::to_string(member.category) + " ";
    members += ")";
  }
  return group.name + (" " + std::to_string(count)) + members;
}

// ATTR2LINE or ATTR2AREA: the styles of the rows of the type by their
// objects' codes ("2 1 RED HIGHWAY_LINE 2 ORANGE HIGHWAY_LINE").
inline std::string CodeStyles(std::span<const LayerRow> rows, uint8_t type) {
  std::vector<const LayerRow*> coded;
  for (const LayerRow& row : rows)
    if (row.type == type && row.code != 0) coded.push_back(&row);
  std::stable_sort(coded.begin(), coded.end(), [](const LayerRow* a, const LayerRow* b) { return a->code < b->code; });
  std::string text = std::to_string(coded.size());
  for (const LayerRow* row : coded)
    text += " " + std::to_string(row->code) + " " + row->style.colour + " " + row->style.pattern;
  return text;
}

// ---- The checks ------------------------------------------------------------------------

// Each kind of the collection (0 .. kinds - 1) taken by exactly one row.
constexpr bool EveryKindHasOneLayer(std::span<const LayerRow> rows, Feed feed, unsigned kinds) {
  for (unsigned kind = 0; kind < kinds; ++kind) {
    int taking = 0;
    for (const LayerRow& row : rows) taking += row.source.Takes(feed, kind) ? 1 : 0;
    if (taking != 1) return false;
  }
  return true;
}
static_assert(EveryKindHasOneLayer(kDetailLayers, Feed::kAreas, unsigned(AreaKind::kBuilding) + 1));
static_assert(EveryKindHasOneLayer(kDetailLayers, Feed::kLines, unsigned(LineKind::kRailway) + 1));
static_assert(EveryKindHasOneLayer(kDetailLayers, Feed::kStreets, unsigned(RoadClass::kFootpath) + 1));
static_assert(EveryKindHasOneLayer(kDetailLayers, Feed::kPlaces, unsigned(PlaceKind::kNeighbourhood) + 1));

constexpr bool StreetRowsKeepTheirCategory() {
  for (unsigned c = 0; c <= unsigned(RoadClass::kFootpath); ++c) {
    const LayerRow& row = kDetailLayers[LayerOf(kDetailLayers, RoadClass(c))];
    const int category = int(StreetCategoryOf(RoadClass(c)));
    if (row.code != category || row.names.category != category || row.names.table != kStreetTable) return false;
  }
  return true;
}
static_assert(StreetRowsKeepTheirCategory());

// The runs' rows take the streets of their pieces' rows (the main roads'
// two rows one after the other), and name them in the runs' table; the
// pieces are not drawn where the runs are.
constexpr bool RunRowsFollowTheirPieces() {
  const int pieceRows[] = {kStreetLayer, kMainRoadLayer, kMainRoadLayer};
  for (const int runs : {int(kStreetRunLayer), int(kMainRoadRunLayer), int(kMainRoadWideLayer)}) {
    const LayerRow& row = kDetailLayers[runs];
    const LayerRow& pieces = kDetailLayers[pieceRows[runs - kStreetRunLayer]];
    if (row.source.feed != Feed::kRuns || pieces.source.feed != Feed::kStreets) return false;
    if (row.source.kinds != pieces.source.kinds || row.names.table != kRunTable) return false;
    if (row.levels.draw.first <= pieces.levels.draw.last) return false;
  }
  return kDetailLayers[kMainRoadWideLayer].levels.draw.first == kDetailLayers[kMainRoadRunLayer].levels.draw.last + 1;
}
static_assert(RunRowsFollowTheirPieces());

constexpr bool BaseRoadsAreTheModels() {
  for (unsigned c = 0; c <= unsigned(RoadClass::kFootpath); ++c)
    if ((LayerOf(kBaseLayers, RoadClass(c)) >= 0) != IsBaseMapRoad(RoadClass(c))) return false;
  return true;
}
static_assert(BaseRoadsAreTheModels());

// The points of interest are the last layer: the map's configuration lists
// the others, theirs is their own.
static_assert(kPoiLayer == kDetailLayerCount - 1);
// The subfiles one detail map takes at most: a layer file and its index
// for each layer, three word lists, two configurations and the database's
// files (26: three of its own, three for each of the five name tables,
// five for the street table's ranges, the postcodes' two and its
// definition). The one detail container the program opens holds the maps
// that fit its directory beside the shared files (the map list, the icons
// and the elevation's two).
inline constexpr size_t kDetailMapSubfilesMost = 2 * size_t(kDetailLayerCount) + 3 + 2 + 26;
inline constexpr size_t kDetailSharedSubfiles = 4;
inline constexpr size_t kDetailMapsPerContainer =
    (size_t(mapwrite::kContainerMaxSubfiles) - kDetailSharedSubfiles) / kDetailMapSubfilesMost;
static_assert(kDetailLayers[kPoiLayer].type == kValued && kDetailLayers[kPoiLayer].source.feed == Feed::kPois);
static_assert(kDetailLayers[kMainRoadLayer].source.kinds == StreetsOf(StreetCategory::kMainRoad).kinds);
static_assert(kDetailLayers[kPlaceLayer].source.feed == Feed::kPlaces);
static_assert(std::string_view(kBaseGroups[kBaseCityGroup].name) == "CITIES");
static_assert(std::string_view(kDetailGroups[kDetailStreetGroup].name) == "STREETS");
static_assert(kDetailLayerCount <= kDetailLayerIdsPerMap);

}  // namespace ostrel::desktop::mapbuild
