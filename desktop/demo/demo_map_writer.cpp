#include "desktop/demo/demo_map_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/elevation_tile_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_set_writer.h"
#include "desktop/mapwrite/planned_layer.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::demo {

using namespace ostrel::mapwrite;

namespace {

using layer_type::kPoint, layer_type::kArea, layer_type::kLine, layer_type::kValued;
constexpr int16_t kUnsigned = PlainTableWriter::kUnsigned;

// The maps' extents: lower corners and layer integers per degree.
constexpr float kBaseOriginX = 15.5f, kBaseOriginY = -45.5f;
constexpr double kBaseUnitsPerDegree = 65536;
constexpr int32_t kBaseSide = 65536;
constexpr float kDetailOriginX = 15.9375f, kDetailOriginY = -45.0625f;
constexpr double kDetailUnitsPerDegree = 131072;
constexpr int32_t kDetailSide = 16384;
// The detail map's box in metres from the centre, kept a little inside.
constexpr double kDetailHalfEast = 4880, kDetailHalfNorth = 6900;

// The elevation tile: 1/850 degree (4.2 arc seconds) between samples; the
// global tile (1301, 896) spans 15.915..16.066 E, 44.927..45.078 N.
constexpr int kTileColumn = 1301, kTileRow = 896;
constexpr double kTileSpacing = 1.0 / 850;
constexpr const char* kTileFile = "n45e016.blx";

// Zoom levels: 1 is the closest. The detail map shows up to level 8
// (START_SCALE 5000), the base map at every level. The points of interest
// show up to level 6, the names of footpaths up to level 4, of streets up
// to level 5 and of the main roads up to level 7.
constexpr int kDetailLastLevel = 8;
constexpr int kPoiLastLevel = 6, kFootpathNamesLast = 4, kStreetNamesLast = 5, kMainRoadNamesLast = 7;

[[noreturn]] void FailDemoMap(const std::string& why) { throw std::logic_error("DemoMapWriter: " + why); }

// What a writer's checked form refused ends the build.
template <class T>
T Written(mapwrite::Checked<T> written) {
  if (!written.Ok()) FailDemoMap(written.Error());
  return std::move(written).Value();
}

// Rules of names the formats set beyond the writers' own (8.3 subfile names
// and database names of at most 7 characters are theirs): section names of
// at most 19, names of at most 29.
void CheckLength(const std::string& what, const std::string& text, size_t most) {
  if (text.empty() || text.size() > most) FailDemoMap(what + " \"" + text + "\" is longer than " + std::to_string(most));
}
void CheckIni(const IniWriter& ini) {
  for (const IniSection& section : ini.Sections()) CheckLength("section name", section.name, 19);
}

LayerHeaderSpec Header(uint8_t type, uint16_t id, bool detail) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.scaleX = h.scaleY = 1.0 / (detail ? kDetailUnitsPerDegree : kBaseUnitsPerDegree);
  h.offsetX = detail ? kDetailOriginX : kBaseOriginX;
  h.offsetY = detail ? kDetailOriginY : kBaseOriginY;
  const int32_t side = detail ? kDetailSide : kBaseSide;
  h.extent = {0, 0, side, side};
  h.depth = 4;
  return h;
}

IntPoint ToLayer(DemoPosition p, bool detail) {
  const DemoLonLat g = DemoToLonLat(p);
  LayerWriter converter(Header(kLine, 1, detail));
  return converter.ToLayer(g.longitude, -g.latitude);
}

std::vector<IntPoint> ToLayer(const std::vector<DemoPosition>& points, bool detail) {
  std::vector<IntPoint> out;
  for (DemoPosition p : points) out.push_back(ToLayer(p, detail));
  return out;
}

// A ring of n corners around a centre, its radius varying a little.
std::vector<DemoPosition> Blob(DemoPosition c, double rx, double ry, int n, double wobble) {
  std::vector<DemoPosition> ring;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * ostrel::kPi * k / n;
    const double r = 1 + wobble * std::sin(3 * a + c.east / 1000);
    ring.push_back({c.east + rx * r * std::cos(a), c.north + ry * r * std::sin(a)});
  }
  return ring;
}

std::vector<DemoPosition> RectangleRing(double west, double south, double east, double north) {
  return {{west, south}, {east, south}, {east, north}, {west, north}};
}

// A layer of the town in its map's layer integers (desktop/mapwrite
// planned_layer.h keeps the objects for the two passes).
class TownLayer {
 public:
  TownLayer(uint8_t type, uint16_t id, bool detail) : plan_(Header(type, id, detail)), detail_(detail) {}

  int Line(const std::vector<DemoPosition>& points, uint8_t code, bool named) {
    return plan_.Line(ToLayer(points, detail_), code, named);
  }
  int Area(const std::vector<std::vector<DemoPosition>>& rings, uint8_t code, bool named) {
    std::vector<std::vector<IntPoint>> converted;
    for (const auto& ring : rings) converted.push_back(ToLayer(ring, detail_));
    return plan_.Area(std::move(converted), code, named);
  }
  int Point(DemoPosition at, uint8_t code, bool named) { return plan_.Point(ToLayer(at, detail_), code, named); }
  int Valued(DemoPosition at, uint8_t value, uint8_t code) { return plan_.Valued(ToLayer(at, detail_), value, code); }
  const std::vector<IntPoint>& Points(int object) const { return plan_.Points(object); }

  std::vector<PlacedObject> Place() const { return Written(plan_.Place()); }
  LayerFiles Build(const std::vector<uint32_t>& addresses, const std::vector<PlacedObject>& placed) const {
    return Written(plan_.Build(addresses, placed));
  }
  size_t Count() const { return plan_.Count(); }
  uint16_t Id() const { return plan_.Id(); }

 private:
  PlannedLayer plan_;
  bool detail_;
};

// A layer as its map's LAYERS list names it.
struct DemoLayer {
  MapSetLayer line;
  TownLayer* plan;
};

MapSetLayer LayerLine(const std::string& name, const std::string& file, uint8_t type, uint16_t id, int table,
                       const std::string& colour, const std::string& style, int drawLast, int labelLast) {
  CheckLength("layer name", name, 29);
  if (name.find(' ') != std::string::npos) FailDemoMap("layer name " + name + " is not one word");
  CheckLength("layer file", file, 8);
  MapSetLayer layer{name, file, type, id, table};
  const uint8_t levels[6] = {1, uint8_t(drawLast), 1, uint8_t(labelLast), 1, uint8_t(labelLast)};
  std::copy(std::begin(levels), std::end(levels), layer.levels);
  layer.colour = colour;
  layer.style = style;
  return layer;
}

// The icons of the POI kinds: a 16 x 16 badge of the kind's colour with a
// white mark.
std::string PoiIconSet() {
  const uint8_t colours[7] = {7, 9, 6, 11, 5, 2, 3};
  IconSetWriter writer;
  for (int k = 0; k < 7; ++k) {
    std::vector<uint8_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int dx = 2 * x - 15, dy = 2 * y - 15;
        if (dx * dx + dy * dy > 225) continue;
        const bool mark = (x >= 6 && x <= 9 && y >= 3 && y <= 12) || (y >= 6 && y <= 9 && x >= 3 + k % 3 && x <= 12);
        pixels[size_t(y * 16 + x)] = mark ? 15 : colours[k];
      }
    }
    IconSpec icon;
    icon.image = IconSetWriter::Pack(pixels, 4);
    icon.value1 = uint16_t(k + 1);
    writer.Add(icon);
  }
  return writer.Bytes();
}

std::string Container(const std::vector<std::pair<std::string, std::string>>& files) {
  return Written(WriteMapContainer(files));
}

// Records of plain tables by (category, object id, sub-id), after Finish.
std::map<std::tuple<uint16_t, uint32_t, uint32_t>, uint32_t> RecordsOf(const PlainTableWriter& table) {
  std::map<std::tuple<uint16_t, uint32_t, uint32_t>, uint32_t> out;
  for (const auto& p : table.Records()) out[{p.category, uint32_t(p.reference), p.sub}] = p.record;
  return out;
}

struct StreetName {
  const char* base;
  const char* type;
};

// Residential streets: north-south at these eastings, east-west at these
// northings, from -1500 to 1500 m.
constexpr double kGridHalf = 1500, kGridStep = 300;
constexpr StreetName kNorthSouth[10] = {{"Jela", "St"},   {"Hrast", "St"},  {"Javor", "St"},  {"Breza", "St"},
                                        {"Lipa", "St"},   {"Kesten", "St"}, {"Bor", "St"},    {"Vrba", "St"},
                                        {"Topola", "St"}, {"Grab", "St"}};
constexpr double kNorthSouthAt[10] = {-1500, -1200, -900, -600, -300, 300, 600, 900, 1200, 1500};
constexpr StreetName kEastWest[10] = {{"Obala", "Ln"}, {"Potok", "Ln"},    {"Izvor", "Ln"}, {"Pijesak", "Ln"},
                                      {"Kamen", "Ln"}, {"Sunce", "Ln"},    {"Mjesec", "Ln"}, {"Zvijezda", "Ln"},
                                      {"Oblak", "Ln"}, {"Vjetar", "Ln"}};
constexpr double kEastWestAt[10] = {-1500, -1200, -900, -600, -300, 300, 600, 900, 1200, 1500};

// Parks and grounds (west, south, east, north in metres).
struct Ground {
  const char* name;
  uint16_t layer;
  double west, south, east, north;
};
constexpr Ground kGrounds[4] = {
    {"Lipnik Park", kDemoParks, -1470, 930, -930, 1470},
    {"Riverside Park", kDemoParks, -580, -1830, 580, -1530},
    {"Korvenik School", kDemoGrounds, 930, 930, 1170, 1170},
    {"Korvenik Hospital", kDemoGrounds, 930, -1170, 1470, -930},
};

bool InGround(DemoPosition p) {
  for (const Ground& g : kGrounds) {
    if (p.east > g.west && p.east < g.east && p.north > g.south && p.north < g.north) return true;
  }
  return false;
}

// The districts are the town's quarters.
constexpr const char* kDistricts[4] = {"Varenka", "Lipnik", "Dolmir", "Svetla"};
constexpr const char* kPostcodes[4] = {"47301", "47302", "47303", "47304"};
int DistrictOf(DemoPosition p) {
  if (p.north >= 0) return p.east >= 0 ? 0 : 1;
  return p.east >= 0 ? 2 : 3;
}

constexpr const char* kKinds[7] = {"Restaurants", "Fuel", "Hotels", "Museums", "Pharmacies", "Cash machines",
                                   "Stations"};
constexpr const char* kKindIcons = "7 1 RESTUARANTS 2 FUEL 3 HOTEL 4 MUSEUM 5 FIRST_AID 6 ATM 7 TRAIN_STATION";

struct PoiSpec {
  const char* name;
  int kind;  // 1-based
  double east, north;
};
constexpr PoiSpec kPois[] = {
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
constexpr const char* kCustomColours = "4 1 FFA500 4 F0F0C0 5 C0E0C0 6 8F8F8F";

// The motorway's line, north of the town, in metres.
double MotorwayNorth(double east) { return 4200 + 0.06 * std::fabs(east); }

// Where the map writes a street's name. The draw loop offers a line's name
// only along its pieces from the second point to the third (the fourth to
// the fifth, ...), and only where the piece on the screen is more than half
// as long as the name at the map fonts' average width, about 6 pixels a
// character; the labeler writes the name centred on the piece, at most 7
// pixels a character, 13 pixels high with its halo. Points that fall within
// a pixel of the point before are dropped, which moves the pairs along, so
// a piece starts a pixel and a half or more past the line's first point at
// every level where its name shows. The labeler knows nothing of the
// points of interest's icons, 16 pixels square about their points and
// drawn before the names: a name runs over an icon unless its piece keeps
// it off.
constexpr double kAverageCharPixels = 6, kWidestCharPixels = 7, kNameHalfHeight = 8, kIconHalfSide = 9;
constexpr double kPieceInsetPixels = 1.5;
// Metres a pixel at levels 1 to 7 (METRICINFO 215000: the level's scale x
// 0.67 m over the 58-pixel scale bar).
constexpr double kMetresPerPixel[8] = {0,
                                       15 * 0.67 / 58,
                                       50 * 0.67 / 58,
                                       100 * 0.67 / 58,
                                       200 * 0.67 / 58,
                                       500 * 0.67 / 58,
                                       1000 * 0.67 / 58,
                                       3000 * 0.67 / 58};
// A short piece, 10 m a character, is long enough for its name at 450 ft
// (level 4) and too short at 0.20 mi (level 5), where a name covers most of
// a block.
constexpr double kShortPieceMetresPerChar = 10;

DemoPosition Along(DemoPosition from, DemoPosition to, double metres) {
  const double t = metres / std::hypot(to.east - from.east, to.north - from.north);
  return {from.east + t * (to.east - from.east), from.north + t * (to.north - from.north)};
}

// Whether the name written along the piece a..b covers no point of
// interest's icon at any level up to `namesLast` where the draw loop offers
// it there. The coarsest such level decides: closer in, a name and an icon
// cover fewer metres about their middles, so a name clear of an icon at one
// level is clear of it at every closer one.
bool NameClearsIcons(DemoPosition a, DemoPosition b, size_t characters, int namesLast) {
  const double de = b.east - a.east, dn = b.north - a.north;
  int level = std::min(namesLast, kPoiLastLevel);
  while (level >= 1 &&
         2 * (std::fabs(de) + std::fabs(dn)) / kMetresPerPixel[level] <= kAverageCharPixels * double(characters)) {
    --level;
  }
  if (level < 1) return true;
  const double metres = kMetresPerPixel[level], length = std::hypot(de, dn);
  const double halfAlong = (kWidestCharPixels * double(characters) / 2 + kIconHalfSide) * metres;
  const double halfAcross = (kNameHalfHeight + kIconHalfSide) * metres;
  const DemoPosition middle{(a.east + b.east) / 2, (a.north + b.north) / 2};
  for (const PoiSpec& p : kPois) {
    const double pe = p.east - middle.east, pn = p.north - middle.north;
    const double along = (pe * de + pn * dn) / length, across = (pn * de - pe * dn) / length;
    if (std::fabs(along) < halfAlong && std::fabs(across) < halfAcross) return false;
  }
  return true;
}

// The points of a street segment: its ends and, between them, the piece
// that carries its name (3 or 4 points). A main road's piece is its middle
// half, so that the name stands in the middle of the segment: a piece
// running to the segment's end would write a name longer than half a block
// across the crossing there, where at the town centre the four main roads'
// names meet, or past the edge of a page centred on the crossing. Any other
// street's piece is the half away from its start (from the middle point to
// the end), so that a name long for its block runs across the next
// crossing, where the labeler settles it against the cross street's name,
// and stays clear of the one before. Where that name would run over an
// icon, a short piece in the middle, or a quarter of the way from either
// end, carries it at the closest levels only; where every one would, the
// segment carries no name.
std::vector<DemoPosition> StreetShape(DemoPosition from, DemoPosition to, size_t characters, bool mainRoad,
                                      int namesLast) {
  const double length = std::hypot(to.east - from.east, to.north - from.north);
  struct Piece {
    double first, second;  // metres along the segment
  };
  std::vector<Piece> pieces = {mainRoad ? Piece{length / 4, length * 3 / 4} : Piece{length / 2, length}};
  const double half = kShortPieceMetresPerChar * double(characters) / 2;
  for (const double centre : {length / 2, length / 4, length * 3 / 4}) pieces.push_back({centre - half, centre + half});
  const double inset = kPieceInsetPixels * kMetresPerPixel[namesLast];
  for (const Piece& p : pieces) {
    if (p.first < inset || p.second > length) continue;
    const DemoPosition a = Along(from, to, p.first), b = Along(from, to, p.second);
    if (!NameClearsIcons(a, b, characters, namesLast)) continue;
    if (p.second == length) return {from, a, to};
    return {from, a, b, to};
  }
  return {from, to};
}

}  // namespace

DemoLonLat DemoToLonLat(DemoPosition p) {
  return {kDemoCentreLongitude + p.east / kDemoMetresPerDegreeLongitude,
          kDemoCentreLatitude + p.north / kDemoMetresPerDegreeLatitude};
}

double DemoRiverNorth(double east) { return -2000 + 250 * std::sin(east / 1500); }

double DemoHeight(DemoLonLat at) {
  const double e = (at.longitude - kDemoCentreLongitude) * kDemoMetresPerDegreeLongitude;
  const double n = (at.latitude - kDemoCentreLatitude) * kDemoMetresPerDegreeLatitude;
  const double d = (n - DemoRiverNorth(e)) / 2600;
  const double valley = 150 + 190 * (1 - std::exp(-d * d));
  auto hill = [&](double ce, double cn, double height, double sigma) {
    const double de = e - ce, dn = n - cn;
    return height * std::exp(-(de * de + dn * dn) / (2 * sigma * sigma));
  };
  return valley + hill(1500, 5000, 110, 2000) + hill(-3500, -5500, 110, 1800);
}

DemoMapFiles DemoMapWriter::Build() {
  town_ = DemoTown{};
  for (const char* k : kKinds) town_.kinds.push_back(k);
  for (const char* d : kDistricts) town_.districts.push_back(d);
  town_.tileColumn = kTileColumn;
  town_.tileRow = kTileRow;
  town_.tileSpacing = kTileSpacing;

  // ---- The base map: the region and its database "region". ----
  AttributeDbWriter region("region");
  PlainTableWriter& placeNames = region.AddPlainTable({});  // table 0: places
  PlainTableWriter& roadNames = region.AddPlainTable({});   // table 1: roads
  PlainTableWriter& waterNames = region.AddPlainTable({});  // table 2: water
  PlainTableWriter& airportNames = region.AddPlainTable({});  // table 3: airports
  PlainTableWriter& parkNames = region.AddPlainTable({});     // table 4: parks
  TownLayer farmland(kArea, kDemoFarmland, false), forest(kArea, kDemoForest, false),
      builtUp(kArea, kDemoBuiltUp, false), lake(kArea, kDemoLake, false), river(kLine, kDemoRiver, false),
      roads(kLine, kDemoRoads, false), motorway(kLine, kDemoMotorway, false), places(kPoint, kDemoPlaces, false),
      airfields(kArea, kDemoAirfields, false), regionParks(kArea, kDemoRegionParks, false);

  struct Named {
    TownLayer* layer;
    int object;
    PlainTableWriter* table;
    uint16_t category;
    std::string name;
    DemoPosition at;
  };
  std::vector<Named> baseNamed;

  for (int k = 0; k < 8; ++k) {
    const double a = 2 * ostrel::kPi * k / 8 + 0.3;
    const DemoPosition c{22000 * std::cos(a), 30000 * std::sin(a)};
    farmland.Area({Blob(c, 7000, 9000, 10, 0.15)}, 1, false);
  }
  farmland.Area({RectangleRing(-9000, -9000, 9000, 8000)}, 1, false);
  forest.Area({Blob({1500, 5200}, 2600, 2100, 14, 0.12)}, 2, false);
  forest.Area({Blob({-3'600, -5'600}, 2200, 1900, 12, 0.1)}, 2, false);
  forest.Area({Blob({-24000, 26000}, 6000, 5000, 12, 0.2)}, 2, false);
  forest.Area({Blob({26000, -24000}, 5000, 6000, 12, 0.2)}, 2, false);
  const DemoPosition villages[4] = {{15000, 300}, {-15000, -300}, {0, -20000}, {-12000, 14000}};
  const char* villageNames[4] = {"Mirnovac", "Sutlovo", "Gradinja", "Korvica"};
  builtUp.Area({RectangleRing(-2600, -2200, 2600, 2600)}, 0, false);
  for (DemoPosition v : villages) builtUp.Area({Blob(v, 700, 600, 10, 0.1)}, 0, false);
  const std::vector<DemoPosition> lakeRing = Blob({2700, -2250}, 320, 260, 16, 0.08);
  baseNamed.push_back({&lake, lake.Area({lakeRing}, 0, true), &waterNames, 1, "Lake Mirna", {2700, -2250}});
  std::vector<DemoPosition> riverLine;
  for (double e = -38000; e <= 38000; e += 500) riverLine.push_back({e, DemoRiverNorth(e)});
  baseNamed.push_back({&river, river.Line(riverLine, 0, true), &waterNames, 2, "Korva River", {0, DemoRiverNorth(0)}});
  baseNamed.push_back({&roads, roads.Line({{-38000, 0}, {-15000, -300}, {-2400, 0}}, 2, true), &roadNames, 1,
                       "R 702 West", {-15000, -300}});
  baseNamed.push_back({&roads, roads.Line({{2400, 0}, {15000, 300}, {38000, 0}}, 2, true), &roadNames, 1,
                       "R 702 East", {15000, 300}});
  baseNamed.push_back({&roads, roads.Line({{0, -2400}, {0, -20000}, {2000, -50000}}, 2, true), &roadNames, 1,
                       "R 705 South", {0, -20000}});
  baseNamed.push_back({&roads, roads.Line({{0, 2400}, {0, MotorwayNorth(0)}}, 2, true), &roadNames, 1,
                       "R 705 North", {0, 3300}});
  baseNamed.push_back({&roads, roads.Line({{-12000, 14000}, {-6000, MotorwayNorth(-6000)}}, 2, true), &roadNames,
                       1, "R 711", {-9000, 9000}});
  baseNamed.push_back({&motorway,
                       motorway.Line({{-38000, MotorwayNorth(-38000)},
                                      {-4880, MotorwayNorth(-4880)},
                                      {0, MotorwayNorth(0)},
                                      {4880, MotorwayNorth(4880)},
                                      {38000, MotorwayNorth(38000)}},
                                     1, true),
                       &roadNames, 2, "Korva Motorway", {0, MotorwayNorth(0)}});
  // The places are cities: points with the city symbol, labelled with
  // their names (as the city search finds them).
  baseNamed.push_back({&places, places.Point({0, 2900}, 1, true), &placeNames, 0, "Korvenik", {0, 2900}});
  for (int k = 0; k < 4; ++k) {
    const DemoPosition at{villages[k].east, villages[k].north + 1000};
    baseNamed.push_back({&places, places.Point(at, 1, true), &placeNames, 0, villageNames[k], at});
  }
  // The region's airfield, west of the town, and the town's parks (drawn
  // under the detail map's, where they lie).
  baseNamed.push_back({&airfields, airfields.Area({RectangleRing(-7600, -3900, -6400, -3700)}, 0, true), &airportNames, 1,
                       "Korva Airfield", {-7000, -3800}});
  for (const Ground& g : kGrounds) {
    if (g.layer != kDemoParks) continue;
    baseNamed.push_back({&regionParks, regionParks.Area({RectangleRing(g.west, g.south, g.east, g.north)}, 0, true),
                         &parkNames, 1, g.name, {(g.west + g.east) / 2, (g.south + g.north) / 2}});
  }

  std::map<TownLayer*, std::vector<PlacedObject>> basePlaced;
  for (TownLayer* l :
       {&farmland, &forest, &builtUp, &lake, &river, &roads, &motorway, &places, &airfields, &regionParks})
    basePlaced[l] = l->Place();
  for (const Named& n : baseNamed) {
    const PlacedObject p = basePlaced[n.layer][size_t(n.object)];
    n.table->AddRecord(n.name, int32_t(p.node), p.slot, n.category);
  }
  // The search groups in the order the Find By list's rows take them: 2
  // waterways, 3 highways, 4 cities (the city group), 5 airports, 6 parks;
  // the land cover before them.
  region.AddGroup("LAND 2 0 ( ) 1 ( )");
  region.AddGroup("BUILT_UP 1 2 ( )");
  region.AddGroup("WATER 2 3 ( 1 ) 4 ( 2 )");
  region.AddGroup("ROADS 2 5 ( 1 ) 6 ( 2 )");
  region.AddGroup("CITIES 1 7 ( )");
  region.AddGroup("AIRPORTS 1 8 ( )");
  region.AddGroup("PARKS 1 9 ( )");
  region.Finish();
  std::map<TownLayer*, std::vector<uint32_t>> baseAddresses;
  for (auto& [layer, placed] : basePlaced) baseAddresses[layer].assign(layer->Count(), 0);
  for (const Named& n : baseNamed) {
    const PlacedObject p = basePlaced[n.layer][size_t(n.object)];
    const uint32_t record = RecordsOf(*n.table).at({n.category, p.node, p.slot});
    baseAddresses[n.layer][size_t(n.object)] = uint32_t(n.table->File(0)) << 24 | record;
    town_.named.push_back({n.name, n.layer->Id(), n.at, p, record});
  }

  const std::vector<DemoLayer> baseLayers = {
      {LayerLine("Farmland", "farmland", kArea, kDemoFarmland, 0, "PAIL_YELLOW", "SOLID_FILL", 17, 17), &farmland},
      {LayerLine("Forest", "forest", kArea, kDemoForest, 0, "PAIL_GREEN", "SOLID_FILL", 17, 17), &forest},
      {LayerLine("Built_up_Areas", "builtup", kArea, kDemoBuiltUp, 0, "DARK_RED", "SOLID_FILL", 17, 17), &builtUp},
      {LayerLine("Lakes", "lakes", kArea, kDemoLake, 2, "BLUE", "SOLID_FILL", 17, 12), &lake},
      {LayerLine("Rivers", "rivers", kLine, kDemoRiver, 2, "BLUE", "RIVER_LINE", 17, 12), &river},
      {LayerLine("Regional_Roads", "roads", kLine, kDemoRoads, 1, "ORANGE", "HIGHWAY_LINE", 17, 12), &roads},
      {LayerLine("Motorway", "motorway", kLine, kDemoMotorway, 1, "RED", "HIGHWAY_LINE", 17, 14), &motorway},
      {LayerLine("Places", "places", kPoint, kDemoPlaces, 0, "BLACK", "SMALL_CITIES", 17, 17), &places},
      {LayerLine("Airfields", "airfield", kArea, kDemoAirfields, 3, "DARK_GRAY", "SOLID_FILL", 17, 12), &airfields},
      // Labelled by the detail map's parks where both are drawn.
      {LayerLine("Region_Parks", "rparks", kArea, kDemoRegionParks, 4, "GREEN", "SOLID_FILL", 17, 0), &regionParks},
  };

  IniWriter base;
  base.Section("MAP_INFO").Key("MAP_NAME", "Korva Region").Key("VERSION", "1.0" + std::to_string(kDemoMapVersion));
  base.Section("COPYRIGHT").Key("1", "Invented demo region").Key("2", "Ostrel demonstration");
  base.Section("LAYERS").Key("NUMBER", long(baseLayers.size()));
  for (size_t i = 0; i < baseLayers.size(); ++i) base.Key(std::to_string(i), MapSetLayerLine(baseLayers[i].line));
  region.WriteLayersKeys(base);
  region.WriteTableSections(base);
  base.Key("CITY_GROUP", 4);
  base.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  base.Key("ATTR2LINE", "2 1 RED HIGHWAY_LINE 2 ORANGE HIGHWAY_LINE");
  base.Key("ATTR2AREA", "2 1 PAIL_YELLOW SOLID_FILL 2 PAIL_GREEN SOLID_FILL");
  base.Section("TRANSFORMCOORD").Key("METRICINFO", "215000");
  base.Key("TRANSFORM", "2 0 0 15.5 -45.5 383 383 16.5 -44.5");
  {
    const DemoLonLat sw = DemoToLonLat({-2700, -2500}), ne = DemoToLonLat({2700, 2700});
    base.Key("INITIAL_CENTER", IniNumber(sw.longitude) + " " + IniNumber(ne.longitude) + " " + IniNumber(-ne.latitude) + " " +
                                   IniNumber(-sw.latitude));
  }
  base.Section("LIMITRECTANGLE").Key("BOUNDRECT", "15.5 16.5 -45.5 -44.5");
  CheckIni(base);

  std::vector<std::pair<std::string, std::string>> baseFiles = {
      {"meta.cfg", "; Korva Region: the Ostrel demonstration base map, version " + std::to_string(kDemoMapVersion) +
                       "\r\n"},
      {"bbmp4bit.ics", PoiIconSet()},
      {"lay_info.ini", base.Text()},
  };
  for (const DemoLayer& l : baseLayers) {
    const LayerFiles files = l.plan->Build(baseAddresses[l.plan], basePlaced[l.plan]);
    baseFiles.push_back({l.line.file + ".lay", files.lay});
    baseFiles.push_back({l.line.file + ".clt", files.clt});
  }
  for (const auto& [name, bytes] : Written(region.Write())) baseFiles.push_back({name, bytes});

  // ---- The detail map: the town and its database "korven". ----
  AttributeDbWriter korven("korven");
  NameIndexWriter& poiTable = korven.AddPoiTable();  // table 0
  PlainTableWriter& streetTable = korven.AddPlainTable({{'l', 4, kUnsigned}, {'l', 4, kUnsigned}});  // table 1
  PlainTableWriter& placeTable = korven.AddPlainTable({});                                          // table 2
  PlainTableWriter& waterTable = korven.AddPlainTable({});                                          // table 3
  PlainTableWriter& parkTable = korven.AddPlainTable({});                                           // table 4
  AddressTableWriter& zip = korven.AddZipPosition(true);
  RecordStreamWriter& marine = korven.AddMarinePosition();
  korven.UseZip(1, 0);
  korven.UseMarine(1, 1);
  korven.UseHouseNumbers(1, 1);

  const uint32_t city = zip.AddName("Korvenik"), county = zip.AddName("Korva County");
  uint32_t zipRecords[4];
  for (int d = 0; d < 4; ++d)
    zipRecords[d] = zip.AddAddress(uint32_t(std::stoul(kPostcodes[d])), city, zip.AddName(kDistricts[d]), county);
  // The value stream of the linked house-number ranges: range fields and
  // format text.
  const int rangeField = marine.AddField("Range", 0xA400);
  const int formatField = marine.AddField("Format", 0xE400);
  auto linked = [&](std::vector<std::pair<uint8_t, std::string>> fields) {
    return AddressTableWriter::RangeLink(marine.AddRecord(fields));
  };
  const uint32_t lettersLink = linked({{uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(2, 'A', 5))},
                                       {uint8_t(formatField), std::string("12%#", 4)}});
  const uint32_t entrancesLink = linked({{uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(2, 31, 7))},
                                         {uint8_t(formatField), std::string("%%\x11\x11", 4)},
                                         {uint8_t(formatField), std::string("-\0\0\0", 4)}});
  const uint32_t sidesLink = linked({{uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(0, 2, 16))},
                                     {uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(1, 1, 20))}});

  TownLayer blocks(kArea, kDemoBlocks, true), parks(kArea, kDemoParks, true), grounds(kArea, kDemoGrounds, true),
      water(kArea, kDemoWater, true), buildings(kArea, kDemoBuildings, true), railway(kLine, kDemoRailway, true),
      footpaths(kLine, kDemoFootpaths, true), streets(kLine, kDemoStreets, true),
      mainRoads(kLine, kDemoMainRoads, true), pois(kValued, kDemoPois, true);
  std::map<uint16_t, TownLayer*> detailById = {
      {kDemoBlocks, &blocks},       {kDemoParks, &parks},         {kDemoGrounds, &grounds},
      {kDemoWater, &water},         {kDemoBuildings, &buildings}, {kDemoRailway, &railway},
      {kDemoFootpaths, &footpaths}, {kDemoStreets, &streets},     {kDemoMainRoads, &mainRoads},
      {kDemoPois, &pois}};

  // Blocks between the residential streets, buildings in the centre.
  for (double w = -kGridHalf; w < kGridHalf; w += kGridStep) {
    for (double s = -kGridHalf; s < kGridHalf; s += kGridStep) {
      const DemoPosition middle{w + kGridStep / 2, s + kGridStep / 2};
      if (InGround(middle)) continue;
      blocks.Area({RectangleRing(w + 20, s + 20, w + kGridStep - 20, s + kGridStep - 20)}, 0, false);
      if (std::fabs(middle.east) > 900 || std::fabs(middle.north) > 900) continue;
      for (int b = 0; b < 4; ++b) {
        const double bw = w + 45 + (b % 2) * 115, bs = s + 45 + (b / 2) * 115;
        buildings.Area({RectangleRing(bw, bs, bw + 90, bs + 80 - 10 * (b % 2))}, 0, false);
      }
    }
  }
  struct NamedDetail {
    TownLayer* layer;
    int object;
    PlainTableWriter* table;
    uint16_t category;
    std::string name;
    DemoPosition at;
  };
  std::vector<NamedDetail> detailNamed;
  for (const Ground& g : kGrounds) {
    TownLayer* layer = detailById.at(g.layer);
    const bool park = g.layer == kDemoParks;
    detailNamed.push_back({layer, layer->Area({RectangleRing(g.west, g.south, g.east, g.north)}, 0, true),
                           park ? &parkTable : &placeTable, 1, g.name, {(g.west + g.east) / 2, (g.south + g.north) / 2}});
  }
  {
    std::vector<DemoPosition> band;
    for (double e = -kDetailHalfEast; e <= kDetailHalfEast; e += 200) band.push_back({e, DemoRiverNorth(e) + 45});
    for (double e = kDetailHalfEast; e >= -kDetailHalfEast; e -= 200) band.push_back({e, DemoRiverNorth(e) - 45});
    detailNamed.push_back({&water, water.Area({band}, 0, true), &waterTable, 1, "Korva River", {0, DemoRiverNorth(0)}});
    detailNamed.push_back({&water, water.Area({lakeRing}, 0, true), &waterTable, 1, "Lake Mirna", {2700, -2250}});
    std::vector<DemoPosition> track;
    for (double e = -kDetailHalfEast; e <= kDetailHalfEast + 1; e += kDetailHalfEast / 4) track.push_back({e, 1800});
    detailNamed.push_back({&railway, railway.Line(track, 0, true), &placeTable, 2, "Korva Railway", {0, 1800}});
  }

  // Streets: segment by segment, numbered from the west or south end (from
  // the centre outward for the main roads), even numbers on the first side.
  auto addSegment = [&](TownLayer& layer, uint16_t layerId, const std::string& base, const std::string& type,
                        const std::string& prefix, DemoPosition from, DemoPosition to, uint32_t rangeWord) {
    DemoStreetSegment s;
    s.stored = base + (type.empty() ? "" : "\t" + type) + (prefix.empty() ? "" : "\x10" + prefix);
    s.shown = (prefix.empty() ? "" : prefix + " ") + base + (type.empty() ? "" : " " + type);
    CheckLength("street name", s.shown, 29);
    s.layer = layerId;
    s.from = from;
    s.to = to;
    const DemoPosition middle{(from.east + to.east) / 2, (from.north + to.north) / 2};
    const int namesLast = layerId == kDemoMainRoads ? kMainRoadNamesLast
                          : layerId == kDemoStreets ? kStreetNamesLast
                                                    : kFootpathNamesLast;
    const std::vector<DemoPosition> shape = StreetShape(from, to, s.shown.size(), layerId == kDemoMainRoads, namesLast);
    s.points = ToLayer(shape, true);
    s.rangeWord = rangeWord;
    const int district = DistrictOf(middle);
    s.zip = kPostcodes[district];
    s.district = kDistricts[district];
    layer.Line(shape, uint8_t(layerId == kDemoMainRoads ? 1 : layerId == kDemoStreets ? 2 : 3), true);
    town_.streets.push_back(s);
  };
  auto houses = [](int k) { return AddressTableWriter::ShortRange(0, uint32_t(20 * k + 1), 19); };
  for (int k = 0; k < 9; ++k) {
    const double n0 = k * kGridStep, n1 = k == 8 ? MotorwayNorth(0) : (k + 1) * kGridStep;
    addSegment(mainRoads, kDemoMainRoads, "Korvenik", "Ave", "N", {0, n0}, {0, n1}, houses(k));
    const double s1 = k == 8 ? -kDetailHalfNorth : -(k + 1) * kGridStep;
    addSegment(mainRoads, kDemoMainRoads, "Korvenik", "Ave", "S", {0, -k * kGridStep}, {0, s1}, houses(k));
    const double e1 = k == 8 ? kDetailHalfEast : (k + 1) * kGridStep;
    addSegment(mainRoads, kDemoMainRoads, "Dolmir", "Rd", "E", {k * kGridStep, 0}, {e1, 0}, houses(k));
    addSegment(mainRoads, kDemoMainRoads, "Dolmir", "Rd", "W", {-k * kGridStep, 0}, {-e1, 0}, houses(k));
  }
  addSegment(mainRoads, kDemoMainRoads, "Korva Motorway", "", "", {-kDetailHalfEast, MotorwayNorth(kDetailHalfEast)},
             {0, MotorwayNorth(0)}, AddressTableWriter::ShortRange(3, 0, 0));
  addSegment(mainRoads, kDemoMainRoads, "Korva Motorway", "", "", {0, MotorwayNorth(0)},
             {kDetailHalfEast, MotorwayNorth(kDetailHalfEast)}, AddressTableWriter::ShortRange(3, 0, 0));
  for (int i = 0; i < 10; ++i) {
    for (int k = 0; k < 10; ++k) {
      const double a = -kGridHalf + k * kGridStep, b = a + kGridStep;
      const DemoPosition nsFrom{kNorthSouthAt[i], a}, nsTo{kNorthSouthAt[i], b};
      if (!InGround({nsFrom.east, (a + b) / 2})) {
        uint32_t range = houses(k);
        if (i == 4 && k == 5) range = lettersLink;     // Lipa St: 12A to 12F
        if (i == 4 && k == 6) range = entrancesLink;   // Lipa St: 3-1 to 3-8
        if (i == 5 && k == 5) range = sidesLink;       // Kesten St: 2 to 18, 1 to 21
        addSegment(streets, kDemoStreets, kNorthSouth[i].base, kNorthSouth[i].type, "", nsFrom, nsTo, range);
      }
      const DemoPosition ewFrom{a, kEastWestAt[i]}, ewTo{b, kEastWestAt[i]};
      if (!InGround({(a + b) / 2, ewFrom.north}))
        addSegment(streets, kDemoStreets, kEastWest[i].base, kEastWest[i].type, "", ewFrom, ewTo, houses(k));
    }
  }
  const uint32_t noHouses = AddressTableWriter::ShortRange(3, 0, 0);
  addSegment(footpaths, kDemoFootpaths, "Park Path", "", "", {-1470, 930}, {-930, 1470}, noHouses);
  addSegment(footpaths, kDemoFootpaths, "School Path", "", "", {930, 1050}, {1170, 1050}, noHouses);
  for (double e = -2400; e < 2400; e += 600) {
    addSegment(footpaths, kDemoFootpaths, "River Walk", "", "", {e, DemoRiverNorth(e) + 80},
               {e + 600, DemoRiverNorth(e + 600) + 80}, noHouses);
  }

  for (const PoiSpec& p : kPois) {
    DemoPoi poi;
    poi.name = p.name;
    poi.range = p.kind;
    poi.kind = kKinds[p.kind - 1];
    poi.at = {p.east, p.north};
    const int district = DistrictOf(poi.at);
    poi.category = district + 1;
    poi.district = kDistricts[district];
    poi.point = ToLayer(poi.at, true);
    pois.Valued(poi.at, uint8_t(poi.range), uint8_t(poi.category));
    town_.pois.push_back(poi);
  }

  std::map<TownLayer*, std::vector<PlacedObject>> detailPlaced;
  for (auto& [id, layer] : detailById) detailPlaced[layer] = layer->Place();

  // The records, each referring to its object.
  size_t perLayer[3] = {0, 0, 0};
  for (DemoStreetSegment& s : town_.streets) {
    const int which = s.layer == kDemoMainRoads ? 0 : s.layer == kDemoStreets ? 1 : 2;
    s.object = detailPlaced[detailById.at(s.layer)][perLayer[which]++];
    const int district = DistrictOf({(s.from.east + s.to.east) / 2, (s.from.north + s.to.north) / 2});
    streetTable.AddRecord(s.stored, int32_t(s.object.node), s.object.slot, uint16_t(which + 1),
                          {PlainTableWriter::U32(zipRecords[district]), PlainTableWriter::U32(s.rangeWord)});
  }
  for (const NamedDetail& n : detailNamed) {
    const PlacedObject p = detailPlaced[n.layer][size_t(n.object)];
    n.table->AddRecord(n.name, int32_t(p.node), p.slot, n.category);
  }
  // The kinds are the point-of-interest table's categories, each named.
  for (int k = 0; k < 7; ++k) {
    const int range = poiTable.AddRange(uint8_t(k + 1), {}, kKinds[k]);
    for (int d = 0; d < 4; ++d) {
      uint32_t count = 0;
      for (const DemoPoi& p : town_.pois) count += p.range == range + 1 && p.category == d + 1;
      poiTable.AddCategory(range, uint8_t(d + 1), kDistricts[d], {}, count);
    }
  }
  for (size_t i = 0; i < town_.pois.size(); ++i) {
    DemoPoi& p = town_.pois[i];
    p.object = detailPlaced[&pois][i];
    poiTable.AddName(p.range - 1, p.category - 1, p.name, p.object.node, p.object.slot);
  }
  korven.AddGroup("STREETS 3 8 ( 1 ) 7 ( 2 ) 6 ( 3 )",
                  {{"_TYPES", "# types.lst"}, {"_PREFIXES", "4 N S E W"}, {"_ADDRESS_INFO", "1"}});
  // The search groups in the order the map group's fixed Find By rows take
  // them: 0 streets (also the address search), 2 waterways, 3 parks; the
  // grounds and the railway between; the points of interest follow.
  korven.AddGroup("PLACES 2 2 ( 1 ) 5 ( 2 )");
  korven.AddGroup("WATER 1 3 ( 1 )");
  korven.AddGroup("PARKS 1 1 ( 1 )");
  korven.Finish();

  // The record addresses for the objects.
  std::map<TownLayer*, std::vector<uint32_t>> detailAddresses;
  for (auto& [layer, placed] : detailPlaced) detailAddresses[layer].assign(layer->Count(), 0);
  const auto streetRecords = RecordsOf(streetTable);
  size_t streetIndex[3] = {0, 0, 0};
  for (DemoStreetSegment& s : town_.streets) {
    const int which = s.layer == kDemoMainRoads ? 0 : s.layer == kDemoStreets ? 1 : 2;
    s.record = streetRecords.at({uint16_t(which + 1), s.object.node, s.object.slot});
    detailAddresses[detailById.at(s.layer)][streetIndex[which]++] = uint32_t(streetTable.File(0)) << 24 | s.record;
  }
  for (const NamedDetail& n : detailNamed) {
    const PlacedObject p = detailPlaced[n.layer][size_t(n.object)];
    const uint32_t record = RecordsOf(*n.table).at({n.category, p.node, p.slot});
    detailAddresses[n.layer][size_t(n.object)] = uint32_t(n.table->File(0)) << 24 | record;
    town_.named.push_back({n.name, n.layer->Id(), n.at, p, record});
  }
  for (size_t i = 0; i < town_.pois.size(); ++i) {
    DemoPoi& p = town_.pois[i];
    for (const auto& placed : poiTable.Records()) {
      if (placed.objectId == p.object.node && placed.subId == p.object.slot) p.record = placed.record;
    }
    if (p.record == 0) FailDemoMap("no record for " + p.name);
    detailAddresses[&pois][i] = uint32_t(poiTable.File(2)) << 24 | p.record;
  }

  const std::vector<DemoLayer> detailLayers = {
      {LayerLine("Blocks", "blocks", kArea, kDemoBlocks, 2, "PAIL_YELLOW", "SOLID_FILL", kDetailLastLevel, 1), &blocks},
      {LayerLine("Parks", "parks", kArea, kDemoParks, 4, "GREEN", "SOLID_FILL", kDetailLastLevel, 6), &parks},
      {LayerLine("Grounds", "grounds", kArea, kDemoGrounds, 2, "DARK_RED", "SOLID_FILL",
                 kDetailLastLevel, 5),
       &grounds},
      {LayerLine("Water", "water", kArea, kDemoWater, 3, "BLUE", "SOLID_FILL", kDetailLastLevel, 7), &water},
      {LayerLine("Buildings", "building", kArea, kDemoBuildings, 2, "LIGHT_GRAY", "SOLID_FILL", 5, 1), &buildings},
      {LayerLine("Railway", "railway", kLine, kDemoRailway, 2, "BLACK", "US_RAIL_ROAD", kDetailLastLevel, 6), &railway},
      {LayerLine("Footpaths", "footpath", kLine, kDemoFootpaths, 1, "BROWN", "DOT_LINE", 5, kFootpathNamesLast),
       &footpaths},
      {LayerLine("Streets", "streets", kLine, kDemoStreets, 1, "YELLOW", "US_STATE_HW_LINE", 7, kStreetNamesLast),
       &streets},
      {LayerLine("Main_Roads", "mainroad", kLine, kDemoMainRoads, 1, "ORANGE", "HIGHWAY_LINE", kDetailLastLevel,
                 kMainRoadNamesLast),
       &mainRoads},
  };
  const DemoLayer poiLayer{
      LayerLine("Points_of_Interest", "pois", kValued, kDemoPois, 0, "BLACK", "NOTHING_POINT", kPoiLastLevel, 4),
      &pois};

  IniWriter detail;
  detail.Section("MAP_INFO").Key("MAP_NAME", "Korvenik").Key("MAP_ID", "KORVENIK");
  detail.Key("VERSION", "1.0" + std::to_string(kDemoMapVersion)).Key("IS_ADD", 0).Key("START_SCALE", "5000");
  detail.Key("BND_BOX", "15.9375 16.0625 -45.0625 -44.9375");
  detail.Section("COPYRIGHT").Key("1", "Invented demo town");
  detail.Section("LAYERS").Key("NUMBER", long(detailLayers.size()));
  for (size_t i = 0; i < detailLayers.size(); ++i)
    detail.Key(std::to_string(i), MapSetLayerLine(detailLayers[i].line));
  korven.WriteLayersKeys(detail);
  detail.Section("POI").Key("POI_CONFIG", "townpoi.ini");
  korven.WriteTableSections(detail);
  detail.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  detail.Section("LIMITRECTANGLE").Key("BOUNDRECT", "15.9375 16.0625 -45.0625 -44.9375");
  CheckIni(detail);

  IniWriter poiConfig;
  poiConfig.Section("LAYERS").Key("NUMBER", 1).Key("0", MapSetLayerLine(poiLayer.line));
  poiConfig.Key("POI_CAT2ICON", kKindIcons);
  CheckIni(poiConfig);

  // Elevation: one tile, contours every 10 m close in, 20 m and 50 m further
  // out.
  ElevationFileSpec tile;
  tile.firstColumn = kTileColumn;
  tile.firstRow = kTileRow;
  tile.spacingLongitude = tile.spacingLatitude = kTileSpacing;
  FileTile samples;
  samples.samples = ElevationTile(size_t(kTileSide) * kTileSide);
  const double west = TileOriginLongitude(kTileColumn, kTileSpacing), south = TileOriginLatitude(kTileRow, kTileSpacing);
  for (int j = 0; j < kTileSide; ++j) {
    for (int i = 0; i < kTileSide; ++i) {
      const double h = DemoHeight({west + i * kTileSpacing, south + j * kTileSpacing});
      (*samples.samples)[size_t(j) * kTileSide + size_t(i)] = int16_t(std::lround(h));
    }
  }
  tile.tiles.push_back(samples);
  const IniWriter topo = ContourSettings(kTileFile);
  CheckIni(topo);

  std::vector<std::pair<std::string, std::string>> detailFiles = {
      {"add_maps.cfg", "1 town.ini\r\n"},
      {"bmp4bit.ics", PoiIconSet()},
      {"town.ini", detail.Text()},
      {"townpoi.ini", poiConfig.Text()},
      {"types.lst", "4\r\nSt\r\nAve\r\nRd\r\nLn\r\n"},
      {"topo3d.ini", topo.Text()},
      {kTileFile, WriteElevationFile(tile).bytes},
  };
  for (const DemoLayer& l : detailLayers) {
    const LayerFiles files = l.plan->Build(detailAddresses[l.plan], detailPlaced[l.plan]);
    detailFiles.push_back({l.line.file + ".lay", files.lay});
    detailFiles.push_back({l.line.file + ".clt", files.clt});
  }
  const LayerFiles poiFiles = pois.Build(detailAddresses[&pois], detailPlaced[&pois]);
  detailFiles.push_back({poiLayer.line.file + ".lay", poiFiles.lay});
  detailFiles.push_back({poiLayer.line.file + ".clt", poiFiles.clt});
  for (const auto& [name, bytes] : Written(korven.Write())) detailFiles.push_back({name, bytes});

  // A subfile name is looked up in the base map first: the two containers
  // must not share one.
  for (const auto& [name, bytes] : detailFiles) {
    for (const auto& [other, ignored] : baseFiles) {
      if (name == other) FailDemoMap("both maps hold " + name);
    }
  }
  return {Container(baseFiles), Container(detailFiles)};
}

}  // namespace ostrel::demo
