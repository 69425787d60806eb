// The pieces the demonstration map writer (demo_map_writer.cpp) composes its
// two maps from: the maps' extents and zoom levels, the town's layers in
// layer integers, the maps' LAYERS lines, the named objects and their
// records, the town's fixed data (streets, grounds, districts, points of
// interest) and the points that carry a street's name.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "desktop/demo/demo_map_writer.h"
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_limits.h"
#include "desktop/mapwrite/map_set_writer.h"
#include "desktop/mapwrite/planned_layer.h"

namespace ostrel::demo::map_parts {

// The maps' extents: lower corners and layer integers per degree.
inline constexpr float kBaseOriginX = 15.5f, kBaseOriginY = -45.5f;
inline constexpr double kBaseUnitsPerDegree = 65536;
inline constexpr int32_t kBaseSide = 65536;
inline constexpr float kDetailOriginX = 15.9375f, kDetailOriginY = -45.0625f;
inline constexpr double kDetailUnitsPerDegree = 131072;
inline constexpr int32_t kDetailSide = 16384;
// The detail map's box in metres from the centre, kept a little inside.
inline constexpr double kDetailHalfEast = 4880, kDetailHalfNorth = 6900;

// The elevation tile: 1/850 degree (4.2 arc seconds) between samples; the
// global tile (1301, 896) spans 15.915..16.066 E, 44.927..45.078 N.
inline constexpr int kTileColumn = 1301, kTileRow = 896;
inline constexpr double kTileSpacing = 1.0 / 850;
inline constexpr const char* kTileFile = "n45e016.blx";

// Zoom levels: 1 is the closest. The detail map shows up to level 8
// (START_SCALE 5000), the base map at every level. The points of interest
// show up to level 6, the names of footpaths up to level 4, of streets up
// to level 5 and of the main roads up to level 7.
inline constexpr int kDetailLastLevel = 8;
inline constexpr int kPoiLastLevel = 6, kFootpathNamesLast = 4, kStreetNamesLast = 5, kMainRoadNamesLast = 7;

[[noreturn]] void FailDemoMap(const std::string& why);

// What a writer's checked form refused ends the build.
template <class T>
T Written(mapwrite::Checked<T> written) {
  if (!written.Ok()) FailDemoMap(written.Error());
  return std::move(written).Value();
}

// Rules of names the formats set beyond the writers' own (8.3 subfile names
// and database names of at most 7 characters are theirs): section names of
// at most 19, names of at most 29.
void CheckLength(const std::string& what, const std::string& text, size_t most);
void CheckIni(const mapwrite::IniWriter& ini);

// A position in the base map's (detail false) or the detail map's layer
// integers.
mapwrite::IntPoint ToLayer(DemoPosition p, bool detail);
std::vector<mapwrite::IntPoint> ToLayer(const std::vector<DemoPosition>& points, bool detail);

// A ring of n corners around a centre, its radius varying a little.
std::vector<DemoPosition> Blob(DemoPosition c, double rx, double ry, int n, double wobble);
std::vector<DemoPosition> RectangleRing(double west, double south, double east, double north);
// Lake Mirna's shore, in both maps.
std::vector<DemoPosition> LakeMirnaRing();

// A layer of the town in its map's layer integers (desktop/mapwrite
// planned_layer.h keeps the objects for the two passes).
class TownLayer {
 public:
  TownLayer(uint8_t type, uint16_t id, bool detail);

  int Line(const std::vector<DemoPosition>& points, uint8_t code, bool named) {
    return plan_.Line(ToLayer(points, detail_), code, named);
  }
  int Area(const std::vector<std::vector<DemoPosition>>& rings, uint8_t code, bool named);
  int Point(DemoPosition at, uint8_t code, bool named) { return plan_.Point(ToLayer(at, detail_), code, named); }
  int Valued(DemoPosition at, uint8_t value, uint8_t code) { return plan_.Valued(ToLayer(at, detail_), value, code); }
  const std::vector<mapwrite::IntPoint>& Points(int object) const { return plan_.Points(object); }

  std::vector<mapwrite::PlacedObject> Place() const { return Written(plan_.Place()); }
  mapwrite::LayerFiles Build(const std::vector<uint32_t>& addresses,
                             const std::vector<mapwrite::PlacedObject>& placed) const {
    return Written(plan_.Build(addresses, placed));
  }
  size_t Count() const { return plan_.Count(); }
  uint16_t Id() const { return plan_.Id(); }

 private:
  mapwrite::PlannedLayer plan_;
  bool detail_;
};

using PlacedObjects = std::map<TownLayer*, std::vector<mapwrite::PlacedObject>>;
using ObjectAddresses = std::map<TownLayer*, std::vector<uint32_t>>;
using MapFiles = std::vector<std::pair<std::string, std::string>>;

// A layer of a map: its file word, its LAYERS line (from its row of the
// set's plan, demo_map_plan.h) and its objects.
struct DemoLayer {
  std::string file;
  std::string line;
  TownLayer* layer;
};
// The ".lay" and ".clt" files of each layer, added to a map's files.
void AddLayerFiles(const std::vector<DemoLayer>& layers, ObjectAddresses& addresses, PlacedObjects& placed,
                   MapFiles& files);

// A named object of a plain table: its layer and index there, the table and
// category of its record, its name and label position.
struct NamedObject {
  TownLayer* layer;
  int object;
  mapwrite::PlainTableWriter* table;
  uint16_t category;
  std::string name;
  DemoPosition at;
};
// Records of a plain table by (category, object id, sub-id), after the
// database's Finish.
std::map<std::tuple<uint16_t, uint32_t, uint32_t>, uint32_t> RecordsOf(const mapwrite::PlainTableWriter& table);
// Each named object's record in its table, in the order given.
void AddNameRecords(const std::vector<NamedObject>& named, PlacedObjects& placed);
// After the database's Finish: each named object's record address set in
// its layer's addresses and the object noted in `town`.
void AddressNames(const std::vector<NamedObject>& named, PlacedObjects& placed, ObjectAddresses& addresses,
                  DemoTown& town);
// An address list (all zero) for every placed layer.
ObjectAddresses NoAddresses(const PlacedObjects& placed);

// The icons of the POI kinds: a 16 x 16 badge of the kind's colour with a
// white mark.
std::string PoiIconSet();
std::string Container(const MapFiles& files);

struct StreetName {
  const char* base;
  const char* type;
};

// Residential streets: north-south at these eastings, east-west at these
// northings, from -1500 to 1500 m.
inline constexpr double kGridHalf = 1500, kGridStep = 300;
inline constexpr StreetName kNorthSouth[10] = {{"Jela", "St"},   {"Hrast", "St"},  {"Javor", "St"},  {"Breza", "St"},
                                               {"Lipa", "St"},   {"Kesten", "St"}, {"Bor", "St"},    {"Vrba", "St"},
                                               {"Topola", "St"}, {"Grab", "St"}};
inline constexpr double kNorthSouthAt[10] = {-1500, -1200, -900, -600, -300, 300, 600, 900, 1200, 1500};
inline constexpr StreetName kEastWest[10] = {{"Obala", "Ln"}, {"Potok", "Ln"},    {"Izvor", "Ln"}, {"Pijesak", "Ln"},
                                             {"Kamen", "Ln"}, {"Sunce", "Ln"},    {"Mjesec", "Ln"}, {"Zvijezda", "Ln"},
                                             {"Oblak", "Ln"}, {"Vjetar", "Ln"}};
inline constexpr double kEastWestAt[10] = {-1500, -1200, -900, -600, -300, 300, 600, 900, 1200, 1500};

// Parks and grounds (west, south, east, north in metres).
struct Ground {
  const char* name;
  uint16_t layer;
  double west, south, east, north;
};
inline constexpr Ground kGrounds[4] = {
    {"Lipnik Park", kDemoParks, -1470, 930, -930, 1470},
    {"Riverside Park", kDemoParks, -580, -1830, 580, -1530},
    {"Korvenik School", kDemoGrounds, 930, 930, 1170, 1170},
    {"Korvenik Hospital", kDemoGrounds, 930, -1170, 1470, -930},
};
bool InGround(DemoPosition p);
std::vector<DemoPosition> GroundRing(const Ground& g);
DemoPosition GroundMiddle(const Ground& g);

// The districts are the town's quarters.
inline constexpr const char* kDistricts[4] = {"Varenka", "Lipnik", "Dolmir", "Svetla"};
inline constexpr const char* kPostcodes[4] = {"47301", "47302", "47303", "47304"};
int DistrictOf(DemoPosition p);

inline constexpr const char* kKinds[7] = {"Restaurants", "Fuel", "Hotels", "Museums", "Pharmacies", "Cash machines",
                                          "Stations"};
inline constexpr const char* kKindIcons =
    "7 1 RESTUARANTS 2 FUEL 3 HOTEL 4 MUSEUM 5 FIRST_AID 6 ATM 7 TRAIN_STATION";

struct PoiSpec {
  const char* name;
  int kind;  // 1-based
  double east, north;
};
inline constexpr PoiSpec kPois[] = {
    {"Konoba Stari Mlin", 1, 160, 340},      {"Pizzeria Lipa", 1, -330, 760},
    {"Riverside Grill", 1, 420, -1650},       {"Bistro Sunce", 1, -640, -320},
    {"Korva Fuel North", 2, 40, 2280},        {"Korva Fuel West", 2, -2150, 40},
    {"Dolmir Fuel", 2, 2200, -40},            {"Svetla Fuel", 2, -40, -2250},
    {"Hotel Korvenik", 3, 60, 90},            {"Hotel Lipnik", 3, -1040, 640},
    {"Hotel Riva", 3, 760, -1440},            {"Pansion Svetla", 3, -1240, -960},
    {"Town Museum", 4, 330, 160},         {"Mill Museum", 4, -960, 1560},
    {"River Museum", 4, 1300, -1700},         {"Railway Museum", 4, -430, 1860},
    {"Central Pharmacy", 5, 330, 560},        {"Lipnik Pharmacy", 5, -640, 330},
    {"Dolmir Pharmacy", 5, 660, -620},        {"Svetla Pharmacy", 5, -330, -1160},
    {"ATM Town Square", 6, 40, 320},          {"ATM Lipnik", 6, -1200, 360},
    {"ATM Dolmir", 6, 1240, -360},            {"ATM Svetla", 6, -900, -640},
    {"Korvenik Station", 7, 60, 1830},        {"Bus Station", 7, -160, 140},
};

// The display has 16 colours: the maps set four of their own, in the slots
// of ORANGE (roads), PAIL_YELLOW (farmland and blocks), PAIL_GREEN (forest)
// and DARK_RED (built-up areas and grounds).
inline constexpr const char* kCustomColours = "4 1 FFA500 4 F0F0C0 5 C0E0C0 6 8F8F8F";

// The motorway's line, north of the town, in metres.
double MotorwayNorth(double east);

// The points of a street segment: its ends and, between them, the piece
// that carries its name (3 or 4 points), clear of the points of interest's
// icons at the levels where the name shows (up to namesLast).
std::vector<DemoPosition> StreetShape(DemoPosition from, DemoPosition to, size_t characters, bool mainRoad,
                                      int namesLast);

}  // namespace ostrel::demo::map_parts
