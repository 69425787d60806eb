#include "desktop/mapbuild/map_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "desktop/mapbuild/address_pieces.h"
#include "desktop/mapbuild/street_shape.h"
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/elevation_tile_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/layer_writer.h"
#include "desktop/mapwrite/planned_layer.h"
#include "desktop/osm/street_addresses.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop {
namespace {

using mapwrite::AddressTableWriter;
using mapwrite::AttributeDbWriter;
using mapwrite::IniNumber;
using mapwrite::IniWriter;
using mapwrite::IntPoint;
using mapwrite::LayerFiles;
using mapwrite::LayerHeaderSpec;
using mapwrite::NameIndexWriter;
using mapwrite::PlacedObject;
using mapwrite::PlainTableWriter;
using mapwrite::PlannedLayer;
using mapwrite::RecordStreamWriter;
using mapwrite::layer_type::kArea;
using mapwrite::layer_type::kLine;
using mapwrite::layer_type::kPoint;
using mapwrite::layer_type::kValued;

// The data's licence asks for the credit "(c) OpenStreetMap contributors"
// (Windows-1252: 0xA9 is the copyright sign). A notice line holds at most
// 23 characters: the credit takes two, which the notices show one under
// the other.
constexpr const char* kCredit[2] = {"\xA9 OpenStreetMap", "contributors"};
constexpr int kMapVersion = 1;
// Layer integers per degree: the base map's and the detail maps'.
constexpr double kBaseUnitsPerDegree = 65536, kDetailUnitsPerDegree = 131072;
// Map boxes are whole 1/64 degrees, so that their corners are exact in the
// layer files' 32-bit floats.
constexpr double kBoxStep = 64;
// The deepest index cells hold about this many layer integers.
constexpr int32_t kIndexCell = 1024;
// A park this large (square metres) is also drawn on the base map.
constexpr double kLargePark = 100000;
// The display has 16 colours: the maps set four of their own, in the slots
// of ORANGE (roads), PAIL_YELLOW (farmland), PAIL_GREEN (forest) and
// DARK_RED (built-up areas).
constexpr const char* kCustomColours = "4 1 FFA500 4 F0F0C0 5 C0E0C0 6 8F8F8F";
// Zoom levels (1 closest): the detail maps show up to level 8, their
// points of interest up to 6, the names of footpaths, streets and main
// roads up to 4, 5 and 7.
constexpr int kDetailLastLevel = 8, kPoiLastLevel = 6;
constexpr int kFootpathNamesLast = 4, kStreetNamesLast = 5, kMainRoadNamesLast = 7;
// The most points a line object takes; longer lines are written in pieces.
constexpr size_t kLinePieceMost = 4000;

// The POI kinds' symbols, in the order of PoiCategory (the value byte of a
// valued point is the category + 1).
constexpr const char* kPoiSymbols[kPoiCategoryCount] = {"RESTUARANTS", "FUEL",     "HOTEL", "MUSEUM",
                                                        "FIRST_AID",   "ATM",      "BUS_STATION", "BOX"};
constexpr uint8_t kPoiColours[kPoiCategoryCount] = {7, 9, 6, 11, 5, 2, 3, 13};

struct Refused {
  std::string why;
};
[[noreturn]] void Refuse(std::string why) { throw Refused{std::move(why)}; }

template <class T>
T Take(mapwrite::Checked<T> checked, const std::string& where) {
  if (!checked.Ok()) Refuse(where + ": " + checked.Error());
  return std::move(checked).Value();
}

// ---- A map's layer integers -------------------------------------------------------

// A map's box on whole 1/64 degrees and its layer integers: x from the west
// edge, y from the north edge southwards (map units are longitude and minus
// latitude).
class Frame {
 public:
  Frame(const LonLatBox& box, double unitsPerDegree) : units_(unitsPerDegree) {
    west_ = std::floor(box.southWest.lon * kBoxStep) / kBoxStep;
    south_ = std::floor(box.southWest.lat * kBoxStep) / kBoxStep;
    east_ = std::ceil(box.northEast.lon * kBoxStep) / kBoxStep;
    north_ = std::ceil(box.northEast.lat * kBoxStep) / kBoxStep;
    if (east_ <= west_) east_ = west_ + 1 / kBoxStep;
    if (north_ <= south_) north_ = south_ + 1 / kBoxStep;
    sideX_ = int32_t(std::lround((east_ - west_) * units_));
    sideY_ = int32_t(std::lround((north_ - south_) * units_));
    while (depth_ < mapwrite::kIndexDepthMax && (std::min(sideX_, sideY_) >> (depth_ + 1)) >= kIndexCell) ++depth_;
  }

  LayerHeaderSpec Header(uint8_t type, uint16_t id) const {
    LayerHeaderSpec h;
    h.typeCode = type;
    h.layerId = id;
    h.scaleX = h.scaleY = 1.0 / units_;
    h.offsetX = float(west_);
    h.offsetY = float(-north_);
    h.extent = {0, 0, sideX_, sideY_};
    h.depth = depth_;
    return h;
  }
  IntPoint ToLayer(LonLat p) const {
    return {int32_t(std::lround((p.lon - west_) * units_)), int32_t(std::lround((north_ - p.lat) * units_))};
  }
  // "west east -north -south": BND_BOX and BOUNDRECT.
  std::string BoxText() const {
    return IniNumber(west_) + " " + IniNumber(east_) + " " + IniNumber(-north_) + " " + IniNumber(-south_);
  }
  // Two control points make a turn and one scale: they must span a square
  // of the map (the image's diagonal onto a square's), or a frame wider
  // than high opens turned. The square's side is the frame's longer one.
  std::string TransformText() const {
    const double side = std::max(east_ - west_, north_ - south_);
    return "2 0 0 " + IniNumber(west_) + " " + IniNumber(-north_) + " 383 383 " + IniNumber(west_ + side) + " " +
           IniNumber(side - north_);
  }

 private:
  double units_;
  double west_ = 0, south_ = 0, east_ = 0, north_ = 0;
  int32_t sideX_ = 0, sideY_ = 0;
  uint16_t depth_ = 0;
};

LonLatBox BoxOf(const std::vector<LonLat>& points) {
  LonLatBox box;
  for (LonLat p : points) box.Extend(p);
  return box;
}
void Extend(LonLatBox& box, const LonLatBox& other) {
  if (other.IsEmpty()) return;
  box.Extend(other.southWest);
  box.Extend(other.northEast);
}
LonLat CentreOf(const LonLatBox& box) {
  return {(box.southWest.lon + box.northEast.lon) / 2, (box.southWest.lat + box.northEast.lat) / 2};
}

// Layer integers of a line: repeated points dropped.
std::vector<IntPoint> LinePoints(const Frame& frame, const std::vector<LonLat>& points) {
  std::vector<IntPoint> out;
  for (LonLat p : points) {
    const IntPoint q = frame.ToLayer(p);
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  return out;
}

// A ring without its closing point and repeated points; empty when fewer
// than three corners stay.
std::vector<IntPoint> RingPoints(const Frame& frame, const Ring& ring) {
  std::vector<IntPoint> out = LinePoints(frame, ring);
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  if (out.size() < 3) out.clear();
  return out;
}

std::vector<std::vector<IntPoint>> PolygonRings(const Frame& frame, const Polygon& polygon) {
  std::vector<std::vector<IntPoint>> rings;
  std::vector<IntPoint> outer = RingPoints(frame, polygon.outer);
  if (outer.empty()) return rings;
  rings.push_back(std::move(outer));
  for (const Ring& inner : polygon.inners) {
    std::vector<IntPoint> hole = RingPoints(frame, inner);
    if (!hole.empty()) rings.push_back(std::move(hole));
  }
  return rings;
}

// An upper bound of the bytes an area's record takes: each ring's corners
// as differences of the widest form any of them needs, with its count and
// first corner.
size_t AreaRecordBytes(const std::vector<std::vector<IntPoint>>& rings) {
  size_t bytes = 32;
  for (const auto& ring : rings) {
    size_t width = 1;
    for (size_t i = 1; i < ring.size(); ++i) {
      const int64_t d = std::max(std::llabs(int64_t(ring[i].x) - ring[i - 1].x), std::llabs(int64_t(ring[i].y) - ring[i - 1].y));
      width = std::max(width, d > 32767 ? size_t(4) : d > 127 ? size_t(2) : size_t(1));
    }
    bytes += 16 + ring.size() * 2 * width;
  }
  return bytes;
}

// Thins an area that its record cannot hold (a record's payload, the
// corners an area counts) to every second corner, again until it fits;
// holes of fewer than three corners go. False when the outer ring cannot
// keep three.
bool ThinToFit(std::vector<std::vector<IntPoint>>& rings, bool& thinned) {
  auto corners = [&] {
    size_t n = 0;
    for (const auto& ring : rings) n += ring.size();
    return n;
  };
  while (AreaRecordBytes(rings) > mapwrite::kRecordPayloadMax || corners() > mapwrite::kAreaVerticesMax) {
    thinned = true;
    std::vector<std::vector<IntPoint>> kept;
    for (const auto& ring : rings) {
      std::vector<IntPoint> half;
      for (size_t i = 0; i < ring.size(); i += 2) {
        if (half.empty() || !(half.back() == ring[i])) half.push_back(ring[i]);
      }
      while (half.size() > 1 && half.back() == half.front()) half.pop_back();
      if (half.size() >= 3) kept.push_back(std::move(half));
      else if (kept.empty()) return false;
    }
    rings = std::move(kept);
  }
  return true;
}

double SquareMetres(const Polygon& polygon) {
  auto ringArea = [](const Ring& ring) {
    if (ring.size() < 3) return 0.0;
    const double lat = DegreesToRadians(ring[0].lat);
    const double mx = 111320 * std::cos(lat), my = 110574;
    double sum = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
      sum += (ring[i].lon * mx) * (ring[i + 1].lat * my) - (ring[i + 1].lon * mx) * (ring[i].lat * my);
    return std::fabs(sum) / 2;
  };
  double area = ringArea(polygon.outer);
  for (const Ring& inner : polygon.inners) area -= ringArea(inner);
  return area;
}

// ---- One map's layers, tables and records --------------------------------------------

struct MapLayer {
  std::string name, file;
  uint8_t type = kLine;
  int table = 0;
  std::string colour, style;
  int drawLast = 17, labelLast = 17;
  std::unique_ptr<PlannedLayer> plan;
  std::vector<PlacedObject> placed;
  std::vector<uint32_t> addresses;

  // The LAYERS line: name, file, cache limit, enabled, table, then for
  // each of the five details the draw, label and line-label first and last
  // levels, the colour and the style.
  std::string Line() const {
    std::string line = name + " " + file + " 100 1 " + std::to_string(table);
    const int levels[6] = {1, drawLast, 1, labelLast, 1, labelLast};
    for (int d = 0; d < 5; ++d)
      for (int level : levels) line += " " + std::to_string(level);
    return line + " " + colour + " " + style;
  }
};

// A named object and its main record in a plain table.
struct NamedObject {
  MapLayer* layer;
  int object;
  PlainTableWriter* table;
  uint16_t category;
  std::string name;
  std::vector<std::string> values;
};

class MapComposer {
 public:
  MapComposer(const Frame& frame, const std::string& dbName) : frame_(frame), db_(dbName) {}

  AttributeDbWriter& Db() { return db_; }
  const Frame& MapFrame() const { return frame_; }

  MapLayer& AddLayer(const std::string& name, const std::string& file, uint8_t type, uint16_t id, int table,
                     const std::string& colour, const std::string& style, int drawLast, int labelLast) {
    if (!mapwrite::IsSubfileName(file + ".lay")) Refuse("the layer file name \"" + file + "\" is not 8.3");
    auto layer = std::make_unique<MapLayer>();
    layer->name = name;
    layer->file = file;
    layer->type = type;
    layer->table = table;
    layer->colour = colour;
    layer->style = style;
    layer->drawLast = drawLast;
    layer->labelLast = labelLast;
    layer->plan = std::make_unique<PlannedLayer>(frame_.Header(type, id));
    layers_.push_back(std::move(layer));
    return *layers_.back();
  }
  const std::vector<std::unique_ptr<MapLayer>>& Layers() const { return layers_; }

  // A line (in pieces of at most kLinePieceMost points); its objects.
  std::vector<int> Line(MapLayer& layer, const std::vector<LonLat>& points, uint8_t code, PlainTableWriter* table,
                        uint16_t category, const std::string& name, std::vector<std::string> values = {}) {
    const std::vector<IntPoint> all = LinePoints(frame_, points);
    std::vector<int> objects;
    if (all.size() < 2) return objects;
    for (size_t start = 0; start + 1 < all.size(); start += kLinePieceMost - 1) {
      const size_t end = std::min(all.size(), start + kLinePieceMost);
      const int object = layer.plan->Line({all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(end)},
                                          code, table != nullptr);
      Named(layer, object, table, category, name, values);
      objects.push_back(object);
    }
    return objects;
  }
  void Area(MapLayer& layer, const Polygon& polygon, uint8_t code, PlainTableWriter* table, uint16_t category,
            const std::string& name) {
    std::vector<std::vector<IntPoint>> rings = PolygonRings(frame_, polygon);
    if (rings.empty()) return;
    bool thinned = false;
    if (!ThinToFit(rings, thinned)) Refuse("layer " + layer.name + ": an area \"" + name + "\" its record cannot hold");
    thinnedAreas_ += thinned ? 1 : 0;
    Named(layer, layer.plan->Area(std::move(rings), code, table != nullptr), table, category, name, {});
  }
  void Point(MapLayer& layer, LonLat at, uint8_t code, PlainTableWriter* table, uint16_t category,
             const std::string& name) {
    Named(layer, layer.plan->Point(frame_.ToLayer(at), code, table != nullptr), table, category, name, {});
  }

  // Places every layer's objects and adds the plain tables' records.
  void PlaceAndRecord() {
    for (auto& layer : layers_) layer->placed = Take(layer->plan->Place(), "layer " + layer->name);
    for (const NamedObject& n : named_) {
      const PlacedObject p = n.layer->placed.at(size_t(n.object));
      n.table->AddRecord(n.name, int32_t(p.node), p.slot, n.category, n.values);
    }
  }
  // After the database is finished: every named object's record address.
  void Address() {
    for (auto& layer : layers_) layer->addresses.assign(layer->plan->Count(), 0);
    std::map<const PlainTableWriter*, std::map<std::tuple<uint16_t, uint32_t, uint32_t>, uint32_t>> records;
    for (const NamedObject& n : named_) {
      auto& byObject = records[n.table];
      if (byObject.empty()) {
        for (const auto& p : n.table->Records()) byObject[{p.category, uint32_t(p.reference), p.sub}] = p.record;
      }
      const PlacedObject p = n.layer->placed.at(size_t(n.object));
      const auto it = byObject.find({n.category, p.node, p.slot});
      if (it == byObject.end()) Refuse("no record for \"" + n.name + "\"");
      n.layer->addresses[size_t(n.object)] = uint32_t(n.table->File(0)) << 24 | it->second;
    }
  }
  // The layers' files, named by their file words.
  void AddLayerFiles(std::vector<std::pair<std::string, std::string>>& files) const {
    for (const auto& layer : layers_) {
      const LayerFiles built = Take(layer->plan->Build(layer->addresses, layer->placed), "layer " + layer->name);
      files.push_back({layer->file + ".lay", built.lay});
      files.push_back({layer->file + ".clt", built.clt});
    }
  }
  size_t NamedCount() const { return named_.size(); }
  // Areas drawn with every second corner (or fewer) to fit their records.
  uint64_t ThinnedAreas() const { return thinnedAreas_; }
  uint64_t ObjectCount() const {
    uint64_t n = 0;
    for (const auto& layer : layers_) n += layer->plan->Count();
    return n;
  }

 private:
  void Named(MapLayer& layer, int object, PlainTableWriter* table, uint16_t category, const std::string& name,
             const std::vector<std::string>& values) {
    if (table == nullptr) return;
    named_.push_back({&layer, object, table, category, name, values});
  }

  Frame frame_;
  AttributeDbWriter db_;
  std::vector<std::unique_ptr<MapLayer>> layers_;
  std::vector<NamedObject> named_;
  uint64_t thinnedAreas_ = 0;
};

std::string Container(const std::vector<std::pair<std::string, std::string>>& files, const std::string& what) {
  return Take(mapwrite::WriteMapContainer(files), what);
}

// The icons of the POI kinds: a 16 x 16 badge of the kind's colour with a
// white mark of its own (bars, a square, a ring ...).
std::string PoiIconSet() {
  mapwrite::IconSetWriter writer;
  for (int k = 0; k < kPoiCategoryCount; ++k) {
    std::vector<uint8_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int dx = 2 * x - 15, dy = 2 * y - 15;
        if (std::max(std::abs(dx), std::abs(dy)) > 15 - (k % 2) * 2) continue;
        bool mark = false;
        switch (k % 4) {
          case 0: mark = (x == 5 || x == 10) && y >= 3 && y <= 12; break;          // two bars
          case 1: mark = x >= 5 && x <= 10 && y >= 5 && y <= 10; break;            // a square
          case 2: mark = dx * dx + dy * dy <= 64 && dx * dx + dy * dy >= 25; break;  // a ring
          default: mark = std::abs(dx) == std::abs(dy) && std::abs(dx) <= 9; break;  // a cross
        }
        if (k >= 4 && y >= 12 && y <= 13 && x >= 4 && x <= 11) mark = true;  // underlined
        pixels[size_t(y * 16 + x)] = mark ? 15 : kPoiColours[k];
      }
    }
    mapwrite::IconSpec icon;
    icon.image = mapwrite::IconSetWriter::Pack(pixels, 4);
    icon.value1 = uint16_t(k + 1);
    writer.Add(icon);
  }
  return writer.Bytes();
}

// ---- The base map ------------------------------------------------------------------

enum BaseLayerId : uint16_t {
  kBaseFarmland = 101,
  kBaseForest,
  kBaseBuiltUp,
  kBaseLakes,
  kBaseRivers,
  kBaseRoads,
  kBaseMotorways,
  kBasePlaces,
  kBaseAirfields,
  kBaseParks,
};

bool IsBasePlace(PlaceKind kind) {
  return kind == PlaceKind::kCity || kind == PlaceKind::kTown || kind == PlaceKind::kVillage;
}

// The set's name as the maps' MAP_NAME takes it (at most 29 characters).
std::string MapName(const MapBuildOptions& options) {
  return (options.setName.empty() ? std::string("OpenStreetMap") : options.setName).substr(0, 29);
}

// A map's MAP_NAME: the set's name and the map's number after it, within
// what the program keeps of a map's name (the number is never cut off).
std::string MapTitle(const MapBuildOptions& options, const std::string& number) {
  return MapName(options).substr(0, mapwrite::kMapNameMax - number.size()) + number;
}

struct BuildState {
  const OsmModel& model;
  const ElevationGrid* heights;
  const MapBuildOptions& options;
  const MapBuildProgress& progress;
  MapBuildSummary summary;
  uint64_t thinnedAreas = 0;
  void Report(const std::string& stage, uint64_t count) const {
    if (progress) progress(stage, count);
  }
};

LonLatBox DataBox(const OsmModel& model) {
  LonLatBox box = model.bounds;
  for (const Street& s : model.streets)
    for (const StreetSegment& g : s.segments) Extend(box, BoxOf(g.points));
  for (const Area& a : model.areas)
    for (const Polygon& p : a.polygons) Extend(box, BoxOf(p.outer));
  for (const Line& l : model.lines) Extend(box, BoxOf(l.points));
  for (const Place& p : model.places) box.Extend(p.at);
  for (const Poi& p : model.pois) box.Extend(p.at);
  return box;
}

std::vector<std::pair<std::string, std::string>> BuildBaseMap(BuildState& state) {
  const OsmModel& model = state.model;
  const Frame frame(DataBox(model), kBaseUnitsPerDegree);
  MapComposer map(frame, "osmbase");
  AttributeDbWriter& db = map.Db();
  PlainTableWriter& placeNames = db.AddPlainTable({});    // table 0: places
  PlainTableWriter& roadNames = db.AddPlainTable({});     // table 1: roads
  PlainTableWriter& waterNames = db.AddPlainTable({});    // table 2: water
  PlainTableWriter& airportNames = db.AddPlainTable({});  // table 3: airports
  PlainTableWriter& parkNames = db.AddPlainTable({});     // table 4: parks

  MapLayer& farmland = map.AddLayer("Farmland", "farmland", kArea, kBaseFarmland, 0, "PAIL_YELLOW", "SOLID_FILL", 17, 17);
  MapLayer& forest = map.AddLayer("Forest", "forest", kArea, kBaseForest, 0, "PAIL_GREEN", "SOLID_FILL", 17, 17);
  MapLayer& builtUp = map.AddLayer("Built_up_Areas", "builtup", kArea, kBaseBuiltUp, 0, "DARK_RED", "SOLID_FILL", 17, 17);
  MapLayer& lakes = map.AddLayer("Lakes", "lakes", kArea, kBaseLakes, 2, "BLUE", "SOLID_FILL", 17, 12);
  MapLayer& rivers = map.AddLayer("Rivers", "rivers", kLine, kBaseRivers, 2, "BLUE", "RIVER_LINE", 17, 12);
  MapLayer& roads = map.AddLayer("Regional_Roads", "roads", kLine, kBaseRoads, 1, "ORANGE", "HIGHWAY_LINE", 17, 12);
  MapLayer& motorways = map.AddLayer("Motorway", "motorway", kLine, kBaseMotorways, 1, "RED", "HIGHWAY_LINE", 17, 14);
  MapLayer& places = map.AddLayer("Places", "places", kPoint, kBasePlaces, 0, "BLACK", "SMALL_CITIES", 17, 17);
  MapLayer& airfields = map.AddLayer("Airfields", "airfield", kArea, kBaseAirfields, 3, "DARK_GRAY", "SOLID_FILL", 17, 12);
  // Labelled by the detail maps' parks where both are drawn.
  MapLayer& parks = map.AddLayer("Region_Parks", "rparks", kArea, kBaseParks, 4, "GREEN", "SOLID_FILL", 17, 0);

  for (const Area& area : model.areas) {
    for (const Polygon& polygon : area.polygons) {
      const bool named = !area.name.empty();
      switch (area.kind) {
        case AreaKind::kFarmland: map.Area(farmland, polygon, 1, nullptr, 0, ""); break;
        case AreaKind::kForest: map.Area(forest, polygon, 2, nullptr, 0, ""); break;
        case AreaKind::kBuiltUp: map.Area(builtUp, polygon, 0, nullptr, 0, ""); break;
        case AreaKind::kWater:
          map.Area(lakes, polygon, 0, named ? &waterNames : nullptr, 1, area.name);
          break;
        case AreaKind::kAirfield:
          map.Area(airfields, polygon, 0, named ? &airportNames : nullptr, 1, area.name);
          break;
        case AreaKind::kPark:
          if (SquareMetres(polygon) >= kLargePark) map.Area(parks, polygon, 0, named ? &parkNames : nullptr, 1, area.name);
          break;
        case AreaKind::kBuilding: break;
      }
    }
  }
  for (const Line& line : model.lines) {
    if (line.kind != LineKind::kRiver && line.kind != LineKind::kCanal) continue;
    map.Line(rivers, line.points, 0, line.name.empty() ? nullptr : &waterNames, 2, line.name);
  }
  for (const Street& street : model.streets) {
    if (!IsBaseMapRoad(street.roadClass)) continue;
    const bool motorway = street.roadClass == RoadClass::kMotorway;
    const std::string name = street.name.Display();
    for (const StreetSegment& segment : street.segments) {
      map.Line(motorway ? motorways : roads, segment.points, motorway ? 1 : 2, name.empty() ? nullptr : &roadNames,
               motorway ? 2 : 1, name);
    }
  }
  // The places are cities: points with the city symbol, labelled with
  // their names (as the city search finds them).
  for (const Place& place : model.places) {
    if (IsBasePlace(place.kind)) map.Point(places, place.at, 1, &placeNames, 0, place.name);
  }

  map.PlaceAndRecord();
  // The search groups in the order the Find By list's rows take them: 2
  // waterways, 3 highways, 4 cities (the city group), 5 airports, 6 parks;
  // the land cover before them.
  db.AddGroup("LAND 2 0 ( ) 1 ( )");
  db.AddGroup("BUILT_UP 1 2 ( )");
  db.AddGroup("WATER 2 3 ( 1 ) 4 ( 2 )");
  db.AddGroup("ROADS 2 5 ( 1 ) 6 ( 2 )");
  db.AddGroup("CITIES 1 7 ( )");
  db.AddGroup("AIRPORTS 1 8 ( )");
  db.AddGroup("PARKS 1 9 ( )");
  db.Finish();
  map.Address();

  IniWriter ini;
  ini.Section("MAP_INFO").Key("MAP_NAME", MapTitle(state.options, "")).Key("VERSION", "1.0" + std::to_string(kMapVersion));
  ini.Section("COPYRIGHT").Key("1", kCredit[0]).Key("2", kCredit[1]).Key("3", "Ostrel map builder");
  ini.Section("LAYERS").Key("NUMBER", long(map.Layers().size()));
  for (size_t i = 0; i < map.Layers().size(); ++i) ini.Key(std::to_string(i), map.Layers()[i]->Line());
  db.WriteLayersKeys(ini);
  db.WriteTableSections(ini);
  ini.Key("CITY_GROUP", 4);
  ini.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  ini.Key("ATTR2LINE", "2 1 RED HIGHWAY_LINE 2 ORANGE HIGHWAY_LINE");
  ini.Key("ATTR2AREA", "2 1 PAIL_YELLOW SOLID_FILL 2 PAIL_GREEN SOLID_FILL");
  ini.Section("TRANSFORMCOORD").Key("METRICINFO", "215000");
  ini.Key("TRANSFORM", frame.TransformText());
  // The start-up view frames the extract.
  const LonLatBox view = model.bounds.IsEmpty() ? DataBox(model) : model.bounds;
  ini.Key("INITIAL_CENTER", IniNumber(view.southWest.lon) + " " + IniNumber(view.northEast.lon) + " " +
                                IniNumber(-view.northEast.lat) + " " + IniNumber(-view.southWest.lat));
  ini.Section("LIMITRECTANGLE").Key("BOUNDRECT", frame.BoxText());

  std::vector<std::pair<std::string, std::string>> files = {
      {"meta.cfg", "; " + MapName(state.options) + ": a map set built from OpenStreetMap data by the Ostrel map builder\r\n"},
      {"bbmp4bit.ics", PoiIconSet()},
      {"lay_info.ini", ini.Text()},
  };
  map.AddLayerFiles(files);
  for (const auto& [name, bytes] : Take(db.Write(), "the base map's database")) files.push_back({name, bytes});
  state.summary.layers += int(map.Layers().size());
  state.summary.objects += map.ObjectCount();
  state.summary.names += map.NamedCount();
  state.thinnedAreas += map.ThinnedAreas();
  state.Report("base map", map.ObjectCount());
  return files;
}

// ---- The detail maps -----------------------------------------------------------------

// A street segment's piece: one line object and one street record.
struct StreetPiece {
  const Street* street;
  AddressPiece piece;
  LonLatBox box;
};

// What one detail map holds (indexes into the model and the pieces).
struct DetailContent {
  std::vector<size_t> pieces, areas, lines, places, pois;
  LonLatBox box;
};

enum DetailLayer : int {
  kFarmlandLayer,
  kForestLayer,
  kBuiltUpLayer,
  kAirfieldLayer,
  kParkLayer,
  kWaterLayer,
  kRiverLayer,
  kBuildingLayer,
  kRailwayLayer,
  kPlaceLayer,
  kFootpathLayer,
  kStreetLayer,
  kMainRoadLayer,
  kPoiLayer,
  kDetailLayerCount,
};
enum DetailTable : int { kPoiTable, kStreetTable, kPlaceTable, kWaterTable, kParkTable, kDetailTableCount };

int LayerOfArea(AreaKind kind) {
  switch (kind) {
    case AreaKind::kFarmland: return kFarmlandLayer;
    case AreaKind::kForest: return kForestLayer;
    case AreaKind::kBuiltUp: return kBuiltUpLayer;
    case AreaKind::kAirfield: return kAirfieldLayer;
    case AreaKind::kPark: return kParkLayer;
    case AreaKind::kWater: return kWaterLayer;
    case AreaKind::kBuilding: return kBuildingLayer;
  }
  return -1;
}
int LayerOfLine(LineKind kind) { return kind == LineKind::kRailway ? kRailwayLayer : kRiverLayer; }
int LayerOfStreet(RoadClass roadClass) {
  switch (StreetCategoryOf(roadClass)) {
    case StreetCategory::kMainRoad: return kMainRoadLayer;
    case StreetCategory::kStreet: return kStreetLayer;
    case StreetCategory::kFootpath: return kFootpathLayer;
  }
  return kStreetLayer;
}

// The box of everything a content holds.
LonLatBox ContentBox(const OsmModel& m, const std::vector<StreetPiece>& pieces, const DetailContent& c) {
  LonLatBox box;
  for (size_t i : c.pieces) Extend(box, pieces[i].box);
  for (size_t i : c.areas)
    for (const Polygon& p : m.areas[i].polygons) Extend(box, BoxOf(p.outer));
  for (size_t i : c.lines) Extend(box, BoxOf(m.lines[i].points));
  for (size_t i : c.places) box.Extend(m.places[i].at);
  for (size_t i : c.pois) box.Extend(m.pois[i].at);
  return box;
}

// The objects of each layer and the records of each table a content makes.
struct ContentCounts {
  size_t layers[kDetailLayerCount] = {};
  size_t tables[kDetailTableCount] = {};
};

ContentCounts CountContent(const OsmModel& model, const std::vector<StreetPiece>& pieces, const DetailContent& c) {
  ContentCounts n;
  for (size_t i : c.pieces) {
    ++n.layers[LayerOfStreet(pieces[i].street->roadClass)];
    if (!pieces[i].street->name.IsEmpty()) ++n.tables[kStreetTable];
  }
  for (size_t i : c.areas) {
    const Area& a = model.areas[i];
    n.layers[LayerOfArea(a.kind)] += a.polygons.size();
    if (!a.name.empty() && a.kind == AreaKind::kPark) n.tables[kParkTable] += a.polygons.size();
    if (!a.name.empty() && a.kind == AreaKind::kWater) n.tables[kWaterTable] += a.polygons.size();
  }
  for (size_t i : c.lines) {
    const Line& l = model.lines[i];
    const size_t objects = (l.points.size() + kLinePieceMost - 3) / (kLinePieceMost - 1);
    n.layers[LayerOfLine(l.kind)] += objects;
    if (!l.name.empty()) n.tables[l.kind == LineKind::kRailway ? kPlaceTable : kWaterTable] += objects;
  }
  n.layers[kPlaceLayer] += c.places.size();
  n.tables[kPlaceTable] += c.places.size();
  n.layers[kPoiLayer] += c.pois.size();
  n.tables[kPoiTable] += c.pois.size();
  return n;
}

// The most objects of one layer that one index node of the content's map
// would take (its deepest cells hold about kIndexCell integers; an object
// goes to the deepest node whose cell holds its box).
size_t FullestNode(const OsmModel& model, const std::vector<StreetPiece>& pieces, const DetailContent& c, int layer) {
  const Frame frame(ContentBox(model, pieces, c), kDetailUnitsPerDegree);
  const mapwrite::LayerWriter writer(frame.Header(kLine, 1));
  std::map<uint32_t, size_t> nodes;
  auto add = [&](const LonLatBox& box) {
    const IntPoint a = frame.ToLayer({box.southWest.lon, box.northEast.lat});
    const IntPoint b = frame.ToLayer({box.northEast.lon, box.southWest.lat});
    ++nodes[writer.NodeFor({a.x, a.y, b.x, b.y})];
  };
  for (size_t i : c.pieces) {
    if (LayerOfStreet(pieces[i].street->roadClass) == layer) add(pieces[i].box);
  }
  for (size_t i : c.areas) {
    if (LayerOfArea(model.areas[i].kind) != layer) continue;
    for (const Polygon& p : model.areas[i].polygons) add(BoxOf(p.outer));
  }
  for (size_t i : c.lines) {
    if (LayerOfLine(model.lines[i].kind) == layer) add(BoxOf(model.lines[i].points));
  }
  if (layer == kPlaceLayer)
    for (size_t i : c.places) add(BoxOf({model.places[i].at}));
  if (layer == kPoiLayer)
    for (size_t i : c.pois) add(BoxOf({model.pois[i].at}));
  size_t most = 0;
  for (const auto& [node, count] : nodes) most = std::max(most, count);
  return most;
}

// The first limit the content passes, or empty.
std::string PassedLimit(const OsmModel& model, const std::vector<StreetPiece>& pieces, const DetailContent& c,
                        const MapBuildOptions& options) {
  const ContentCounts n = CountContent(model, pieces, c);
  for (int l = 0; l < kDetailLayerCount; ++l) {
    if (n.layers[l] > options.maxObjectsPerNode) {
      const size_t most = FullestNode(model, pieces, c, l);
      if (most > options.maxObjectsPerNode)
        return "an index node of " + std::to_string(most) + " objects (at most " +
               std::to_string(options.maxObjectsPerNode) + ")";
    }
    if (n.layers[l] > options.maxObjectsPerLayer)
      return "a layer of " + std::to_string(n.layers[l]) + " objects (at most " +
             std::to_string(options.maxObjectsPerLayer) + ")";
  }
  for (int t = 0; t < kDetailTableCount; ++t) {
    if (n.tables[t] > options.maxNamesPerTable)
      return "a name table of " + std::to_string(n.tables[t]) + " records (at most " +
             std::to_string(options.maxNamesPerTable) + ")";
  }
  return {};
}

// Splits the content in halves of its box (across its longer side) until
// every part keeps the limits.
void SplitContent(const BuildState& state, const std::vector<StreetPiece>& pieces, const DetailContent& content,
                  const LonLatBox& box, int depth, std::vector<DetailContent>& out) {
  const std::string passed = PassedLimit(state.model, pieces, content, state.options);
  if (passed.empty()) {
    out.push_back(content);
    return;
  }
  const size_t items = content.pieces.size() + content.areas.size() + content.lines.size() + content.places.size() +
                       content.pois.size();
  if (depth >= 24 || items <= 1)
    Refuse("a detail map cannot be split further and holds " + passed);
  const bool acrossLongitude =
      (box.northEast.lon - box.southWest.lon) * std::cos(DegreesToRadians(CentreOf(box).lat)) >=
      box.northEast.lat - box.southWest.lat;
  const LonLat middle = CentreOf(box);
  LonLatBox halves[2] = {box, box};
  if (acrossLongitude) {
    halves[0].northEast.lon = middle.lon;
    halves[1].southWest.lon = middle.lon;
  } else {
    halves[0].northEast.lat = middle.lat;
    halves[1].southWest.lat = middle.lat;
  }
  DetailContent parts[2];
  auto side = [&](LonLat at) { return acrossLongitude ? (at.lon < middle.lon ? 0 : 1) : (at.lat < middle.lat ? 0 : 1); };
  const OsmModel& m = state.model;
  for (size_t i : content.pieces) parts[side(CentreOf(pieces[i].box))].pieces.push_back(i);
  for (size_t i : content.areas) {
    LonLatBox b;
    for (const Polygon& p : m.areas[i].polygons) Extend(b, BoxOf(p.outer));
    parts[side(CentreOf(b))].areas.push_back(i);
  }
  for (size_t i : content.lines) parts[side(CentreOf(BoxOf(m.lines[i].points)))].lines.push_back(i);
  for (size_t i : content.places) parts[side(m.places[i].at)].places.push_back(i);
  for (size_t i : content.pois) parts[side(m.pois[i].at)].pois.push_back(i);
  for (int k = 0; k < 2; ++k) {
    DetailContent& part = parts[k];
    if (part.pieces.empty() && part.areas.empty() && part.lines.empty() && part.places.empty() && part.pois.empty())
      continue;
    SplitContent(state, pieces, part, halves[k], depth + 1, out);
  }
}

std::string KindName(const std::string& kind) {
  std::string out = kind;
  for (char& c : out) c = c == '_' ? ' ' : c;
  if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  if (out.size() > mapwrite::kNameIndexKeptNameMax) out.resize(mapwrite::kNameIndexKeptNameMax);
  return out.empty() ? "Other" : out;
}

// A word list subfile: the count, then one word a line.
std::string WordList(const std::vector<std::string>& words) {
  std::string text = std::to_string(words.size()) + "\r\n";
  for (const std::string& w : words) text += w + "\r\n";
  return text;
}

// Four bytes a piece of the format text field.
std::vector<std::pair<uint8_t, std::string>> FormatPieces(uint8_t field, const std::string& text) {
  std::vector<std::pair<uint8_t, std::string>> out;
  for (size_t i = 0; i < text.size(); i += 4) {
    std::string piece = text.substr(i, 4);
    piece.resize(4, '\0');
    out.push_back({field, piece});
  }
  return out;
}

uint32_t SideWord(const PieceSide& side) {
  if (side.houses.empty()) return AddressTableWriter::ShortRange(3, 0, 0);
  return AddressTableWriter::ShortRange(uint32_t(side.parity), side.first,
                                        int32_t(side.last) - int32_t(side.first));
}

std::string SideFormat(const PieceSide& side) { return side.letters ? side.letterPrefix + "%#" : std::string(); }

// The two-letter code of detail map m: its subfiles' and database's names
// start with it.
std::string MapCode(size_t m) { return {char('a' + m / 26), char('a' + m % 26)}; }

void BuildDetailMap(BuildState& state, const std::vector<StreetPiece>& pieces, const DetailContent& content, size_t m,
                    size_t mapCount, std::vector<std::pair<std::string, std::string>>& files, std::string& addMaps) {
  const OsmModel& model = state.model;
  const std::string code = MapCode(m);
  const Frame frame(ContentBox(model, pieces, content), kDetailUnitsPerDegree);
  MapComposer map(frame, code + "town");
  AttributeDbWriter& db = map.Db();
  NameIndexWriter& poiTable = db.AddPoiTable();                                                            // 0
  constexpr int16_t kUnsigned = PlainTableWriter::kUnsigned;
  PlainTableWriter& streetTable = db.AddPlainTable({{'l', 4, kUnsigned}, {'l', 4, kUnsigned}});             // 1
  PlainTableWriter& placeTable = db.AddPlainTable({});                                                     // 2
  PlainTableWriter& waterTable = db.AddPlainTable({});                                                     // 3
  PlainTableWriter& parkTable = db.AddPlainTable({});                                                      // 4
  AddressTableWriter& zip = db.AddZipPosition(true);
  RecordStreamWriter& marine = db.AddMarinePosition();
  db.UseZip(1, 0);
  db.UseMarine(1, 1);
  db.UseHouseNumbers(1, 1);

  const uint16_t first = uint16_t(200 + 16 * m);
  // Layer names are unique in the set: the second and later maps number
  // theirs. The land cover comes first, under everything else: while a
  // detail map is in view the base map draws none of its areas, so the
  // detail maps carry the base map's forest, farmland and airfields too,
  // at the levels of their other areas.
  const std::string own = m == 0 ? "" : "_" + std::to_string(m + 1);
  MapLayer* layers[kDetailLayerCount];
  struct LayerSpec {
    const char* name;
    const char* file;
    uint8_t type;
    int table;
    const char* colour;
    const char* style;
    int drawLast, labelLast;
  };
  const LayerSpec specs[kDetailLayerCount] = {
      {"Fields", "farm", kArea, 2, "PAIL_YELLOW", "SOLID_FILL", kDetailLastLevel, 1},
      {"Woodland", "wood", kArea, 2, "PAIL_GREEN", "SOLID_FILL", kDetailLastLevel, 1},
      {"Built_up", "bup", kArea, 2, "DARK_RED", "SOLID_FILL", kDetailLastLevel, 1},
      {"Airfield_Grounds", "aero", kArea, 2, "DARK_GRAY", "SOLID_FILL", kDetailLastLevel, 1},
      {"Parks", "park", kArea, 4, "GREEN", "SOLID_FILL", kDetailLastLevel, 6},
      {"Water", "watr", kArea, 3, "BLUE", "SOLID_FILL", kDetailLastLevel, 7},
      {"Waterways", "rivr", kLine, 3, "BLUE", "RIVER_LINE", kDetailLastLevel, 7},
      {"Buildings", "bldg", kArea, 2, "LIGHT_GRAY", "SOLID_FILL", 5, 1},
      {"Railway", "rail", kLine, 2, "BLACK", "US_RAIL_ROAD", kDetailLastLevel, 6},
      {"Localities", "plac", kPoint, 2, "BLACK", "SMALL_CITIES", kDetailLastLevel, kDetailLastLevel},
      {"Footpaths", "foot", kLine, 1, "BROWN", "DOT_LINE", 5, kFootpathNamesLast},
      {"Streets", "strt", kLine, 1, "YELLOW", "US_STATE_HW_LINE", 7, kStreetNamesLast},
      {"Main_Roads", "road", kLine, 1, "ORANGE", "HIGHWAY_LINE", kDetailLastLevel, kMainRoadNamesLast},
      {"Points_of_Interest", "poi", kValued, 0, "BLACK", "NOTHING_POINT", kPoiLastLevel, 4},
  };
  for (int l = 0; l < kDetailLayerCount; ++l) {
    const LayerSpec& spec = specs[l];
    layers[l] = &map.AddLayer(spec.name + own, code + spec.file, spec.type, uint16_t(first + l), spec.table,
                              spec.colour, spec.style, spec.drawLast, spec.labelLast);
  }

  // The postcodes: one address record for each postcode and city (and
  // for streets without a postcode, one for each place they lie in).
  const std::string region = MapName(state.options);
  const uint32_t regionName = zip.AddName(region.substr(0, kMaxNameLength));
  std::map<std::pair<std::string, std::string>, uint32_t> zipRecords;
  auto zipRecord = [&](const std::string& postcode, const std::string& city) {
    const auto it = zipRecords.find({postcode, city});
    if (it != zipRecords.end()) return it->second;
    const uint32_t cityName = zip.AddName(city.substr(0, kMaxNameLength));
    const bool numeric = !postcode.empty() && postcode.size() <= 9 && postcode[0] != '0' &&
                         postcode.find_first_not_of("0123456789") == std::string::npos;
    const uint32_t number = postcode.empty() ? 0
                            : numeric        ? uint32_t(std::stoul(postcode))
                                             : AddressTableWriter::NameLink(zip.AddName(postcode));
    const uint32_t record = zip.AddAddress(number, cityName, cityName, regionName);
    zipRecords[{postcode, city}] = record;
    return record;
  };
  // The value stream of the linked house-number ranges: a range of each
  // side and the number formats.
  const int rangeField = marine.AddField("Range", 0xA400);
  const int formatField = marine.AddField("Format", 0xE400);

  for (size_t i : content.pieces) {
    const StreetPiece& sp = pieces[i];
    const Street& street = *sp.street;
    const int layer = LayerOfStreet(street.roadClass);
    const std::string stored = street.name.Composite();
    const std::vector<LonLat> shape = NamedStreetShape(sp.piece.points, layer == kMainRoadLayer);
    const uint8_t category = uint8_t(StreetCategoryOf(street.roadClass));
    if (street.name.IsEmpty()) {
      map.Line(*layers[layer], shape, category, nullptr, 0, "");
      continue;
    }
    uint32_t rangeWord = AddressTableWriter::ShortRange(3, 0, 0);
    const PieceSide& left = sp.piece.sides[0];
    const PieceSide& right = sp.piece.sides[1];
    if (!left.houses.empty() || !right.houses.empty()) {
      std::vector<std::pair<uint8_t, std::string>> fields = {
          {uint8_t(rangeField), mapwrite::Be32(SideWord(left))}, {uint8_t(rangeField), mapwrite::Be32(SideWord(right))}};
      if (left.letters || right.letters) {
        const std::string format = SideFormat(left) == SideFormat(right) ? SideFormat(left)
                                                                         : SideFormat(left) + "\x02" + SideFormat(right);
        for (auto& piece : FormatPieces(uint8_t(formatField), format)) fields.push_back(piece);
      }
      rangeWord = AddressTableWriter::RangeLink(marine.AddRecord(fields));
      state.summary.addresses += left.houses.size() + right.houses.size();
    }
    map.Line(*layers[layer], shape, category, &streetTable, category, stored,
             {PlainTableWriter::U32(zipRecord(street.postcode, AddressCity(model, street, sp.piece.points))),
              PlainTableWriter::U32(rangeWord)});
  }
  for (size_t i : content.areas) {
    const Area& area = model.areas[i];
    const int layer = LayerOfArea(area.kind);
    PlainTableWriter* table = area.name.empty()                ? nullptr
                              : area.kind == AreaKind::kPark   ? &parkTable
                              : area.kind == AreaKind::kWater  ? &waterTable
                                                               : nullptr;
    for (const Polygon& polygon : area.polygons) map.Area(*layers[layer], polygon, 0, table, 1, area.name);
  }
  for (size_t i : content.lines) {
    const Line& line = model.lines[i];
    const bool railway = line.kind == LineKind::kRailway;
    PlainTableWriter* table = line.name.empty() ? nullptr : railway ? &placeTable : &waterTable;
    map.Line(*layers[LayerOfLine(line.kind)], line.points, 0, table, 2, line.name);
  }
  for (size_t i : content.places) map.Point(*layers[kPlaceLayer], model.places[i].at, 1, &placeTable, 1, model.places[i].name);

  // The points of interest: a valued point each, its value the kind's
  // range number (which picks its icon).
  struct PoiEntry {
    size_t poi;
    int object;
    int range, category;
  };
  std::vector<PoiEntry> poiEntries;
  std::vector<std::vector<std::string>> kinds(kPoiCategoryCount);
  for (size_t i : content.pois) {
    const Poi& p = model.pois[i];
    auto& list = kinds[size_t(p.category)];
    const std::string kind = KindName(p.kind);
    if (std::find(list.begin(), list.end(), kind) == list.end()) list.push_back(kind);
  }
  for (auto& list : kinds) std::sort(list.begin(), list.end());
  for (size_t i : content.pois) {
    const Poi& p = model.pois[i];
    const auto& list = kinds[size_t(p.category)];
    const int category = int(std::find(list.begin(), list.end(), KindName(p.kind)) - list.begin());
    const int range = int(p.category);
    const int object = layers[kPoiLayer]->plan->Valued(frame.ToLayer(p.at), uint8_t(range + 1), uint8_t(category + 1));
    poiEntries.push_back({i, object, range, category});
  }

  map.PlaceAndRecord();
  auto added = mapwrite::CheckLimits([&] {
    for (int k = 0; k < kPoiCategoryCount; ++k) {
      const int range = poiTable.AddRange(uint8_t(k + 1), {}, PoiCategoryName(PoiCategory(k)));
      if (kinds[size_t(k)].empty()) {
        poiTable.AddCategory(range, 1, "All", {}, 0);
        continue;
      }
      for (size_t c = 0; c < kinds[size_t(k)].size(); ++c) {
        uint32_t count = 0;
        for (const PoiEntry& e : poiEntries) count += e.range == k && e.category == int(c);
        poiTable.AddCategory(range, uint8_t(c + 1), kinds[size_t(k)][c], {}, count);
      }
    }
    for (const PoiEntry& e : poiEntries) {
      const PlacedObject p = layers[kPoiLayer]->placed.at(size_t(e.object));
      poiTable.AddName(e.range, e.category, model.pois[e.poi].name, p.node, p.slot);
    }
    return true;
  });
  if (!added.Ok()) Refuse("the points of interest: " + added.Error());

  std::vector<std::pair<std::string, std::string>> streetKeys;
  const std::string lists[3][2] = {{"_PREFIXES", "pre.lst"}, {"_SUFFIXES", "suf.lst"}, {"_TYPES", "typ.lst"}};
  const std::vector<std::string>* words[3] = {&model.words.prefixes, &model.words.suffixes, &model.words.types};
  for (int k = 0; k < 3; ++k) {
    if (words[k]->empty()) continue;
    streetKeys.push_back({lists[k][0], "# " + code + lists[k][1]});
    files.push_back({code + lists[k][1], WordList(*words[k])});
  }
  streetKeys.push_back({"_ADDRESS_INFO", "1"});
  const auto index = [](int layer) { return std::to_string(layer); };
  db.AddGroup("STREETS 3 " + index(kMainRoadLayer) + " ( 1 ) " + index(kStreetLayer) + " ( 2 ) " +
                  index(kFootpathLayer) + " ( 3 )",
              streetKeys);
  // The search groups in the order the map group's fixed Find By rows take
  // them: 0 streets (also the address search), 2 waterways, 3 parks; the
  // places and the railway between; the points of interest follow.
  db.AddGroup("PLACES 2 " + index(kPlaceLayer) + " ( 1 ) " + index(kRailwayLayer) + " ( 2 )");
  db.AddGroup("WATER 2 " + index(kWaterLayer) + " ( 1 ) " + index(kRiverLayer) + " ( 2 )");
  db.AddGroup("PARKS 1 " + index(kParkLayer) + " ( 1 )");
  db.Finish();
  map.Address();
  // The points of interest's records.
  std::map<std::pair<uint32_t, uint16_t>, uint32_t> poiRecords;
  for (const auto& placed : poiTable.Records()) poiRecords[{placed.objectId, placed.subId}] = placed.record;
  for (const PoiEntry& e : poiEntries) {
    const PlacedObject p = layers[kPoiLayer]->placed.at(size_t(e.object));
    const auto it = poiRecords.find({p.node, p.slot});
    if (it == poiRecords.end()) Refuse("no record for \"" + model.pois[e.poi].name + "\"");
    layers[kPoiLayer]->addresses[size_t(e.object)] = uint32_t(poiTable.File(2)) << 24 | it->second;
  }

  const std::string name = MapTitle(state.options, mapCount > 1 ? " " + std::to_string(m + 1) : "");
  IniWriter ini;
  std::string id;
  for (char c : code) id += char(std::toupper(static_cast<unsigned char>(c)));
  ini.Section("MAP_INFO").Key("MAP_NAME", name).Key("MAP_ID", "OSM" + id);
  ini.Key("VERSION", "1.0" + std::to_string(kMapVersion)).Key("IS_ADD", 0).Key("START_SCALE", "5000");
  ini.Key("BND_BOX", frame.BoxText());
  // The start-up's notices show the base map's lines and the first detail
  // map's: the base map carries the credit, a detail map its own name, so
  // that the screen does not say the credit twice.
  ini.Section("COPYRIGHT").Key("1", name.substr(0, 23));
  ini.Section("LAYERS").Key("NUMBER", long(kDetailLayerCount - 1));
  for (int i = 0; i + 1 < kDetailLayerCount; ++i) ini.Key(std::to_string(i), map.Layers()[size_t(i)]->Line());
  db.WriteLayersKeys(ini);
  ini.Section("POI").Key("POI_CONFIG", code + "poi.ini");
  db.WriteTableSections(ini);
  ini.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  ini.Section("LIMITRECTANGLE").Key("BOUNDRECT", frame.BoxText());

  IniWriter poiIni;
  poiIni.Section("LAYERS").Key("NUMBER", 1).Key("0", map.Layers()[kPoiLayer]->Line());
  std::string icons = std::to_string(kPoiCategoryCount);
  for (int k = 0; k < kPoiCategoryCount; ++k) icons += " " + std::to_string(k + 1) + " " + kPoiSymbols[k];
  poiIni.Key("POI_CAT2ICON", icons);

  files.push_back({code + ".ini", ini.Text()});
  files.push_back({code + "poi.ini", poiIni.Text()});
  map.AddLayerFiles(files);
  for (const auto& [file, bytes] : Take(db.Write(), "the database of " + name)) files.push_back({file, bytes});
  addMaps += " " + code + ".ini";

  state.summary.layers += kDetailLayerCount;
  state.summary.objects += map.ObjectCount();
  state.summary.names += map.NamedCount() + poiEntries.size();
  state.summary.pois += poiEntries.size();
  state.thinnedAreas += map.ThinnedAreas();
}

// ---- Elevation -------------------------------------------------------------------------

// The elevation tiles of the grid and their contour settings; a tile's
// samples without a height take the mean of the tile's others (a tile with
// none is stored as "no data").
void AddElevation(BuildState& state, std::vector<std::pair<std::string, std::string>>& files) {
  const ElevationGrid& grid = *state.heights;
  if (grid.tileColumns <= 0 || grid.tileRows <= 0 ||
      grid.heights.size() != size_t(grid.Width()) * size_t(grid.Height()))
    Refuse("the elevation grid does not hold its tiles' samples");
  mapwrite::ElevationFileSpec spec;
  spec.firstColumn = grid.firstColumn;
  spec.firstRow = grid.firstRow;
  spec.columns = grid.tileColumns;
  spec.rows = grid.tileRows;
  spec.spacingLongitude = spec.spacingLatitude = grid.spacing;
  for (int r = 0; r < grid.tileRows; ++r) {
    for (int c = 0; c < grid.tileColumns; ++c) {
      double sum = 0;
      size_t valid = 0;
      for (int j = 0; j < kElevationTileSide; ++j)
        for (int i = 0; i < kElevationTileSide; ++i) {
          const float h = grid.At(c * kElevationTileSide + i, r * kElevationTileSide + j);
          if (!std::isnan(h)) sum += h, ++valid;
        }
      mapwrite::FileTile tile;
      if (valid > 0) {
        const int16_t fill = int16_t(std::lround(sum / double(valid)));
        mapwrite::ElevationTile samples(size_t(kElevationTileSide) * kElevationTileSide);
        for (int j = 0; j < kElevationTileSide; ++j)
          for (int i = 0; i < kElevationTileSide; ++i) {
            const float h = grid.At(c * kElevationTileSide + i, r * kElevationTileSide + j);
            samples[size_t(j) * kElevationTileSide + size_t(i)] =
                std::isnan(h) ? fill : int16_t(std::clamp<long>(std::lround(h), -32000, 32000));
          }
        tile.samples = std::move(samples);
      }
      spec.tiles.push_back(std::move(tile));
    }
  }
  files.push_back({"topo3d.ini", mapwrite::ContourSettings("heights.blx").Text()});
  files.push_back({"heights.blx", mapwrite::WriteElevationFile(spec).bytes});
  state.Report("elevation", spec.tiles.size());
}

MapBuildResult Build(BuildState& state) {
  const OsmModel& model = state.model;
  MapBuildResult result;
  if (model.streets.empty()) Refuse("the extract has no streets");
  const std::vector<std::pair<std::string, std::string>> baseFiles = BuildBaseMap(state);
  const std::string base = Container(baseFiles, "the base map");

  // The streets cut into their pieces with the house-number ranges.
  std::vector<StreetPiece> pieces;
  uint64_t leftOut = 0;
  for (const Street& street : model.streets) {
    const std::vector<uint32_t> numbers = StreetNumbers(street);
    for (const StreetSegment& segment : street.segments) {
      AddressCut cut = CutForAddresses(segment, numbers);
      leftOut += cut.leftOut;
      for (AddressPiece& piece : cut.pieces) {
        TurnToItsHouses(piece);
        const LonLatBox box = BoxOf(piece.points);
        pieces.push_back({&street, std::move(piece), box});
      }
    }
  }
  state.Report("streets", pieces.size());
  state.Report("houses left out", leftOut);
  DetailContent all;
  for (size_t i = 0; i < pieces.size(); ++i) all.pieces.push_back(i);
  for (size_t i = 0; i < model.areas.size(); ++i) {
    if (LayerOfArea(model.areas[i].kind) >= 0) all.areas.push_back(i);
  }
  for (size_t i = 0; i < model.lines.size(); ++i) all.lines.push_back(i);
  for (size_t i = 0; i < model.places.size(); ++i) all.places.push_back(i);
  for (size_t i = 0; i < model.pois.size(); ++i) all.pois.push_back(i);
  std::vector<DetailContent> parts;
  SplitContent(state, pieces, all, ContentBox(model, pieces, all), 0, parts);
  if (parts.size() > 26 * 26) Refuse(std::to_string(parts.size()) + " detail maps (at most " + std::to_string(26 * 26) + ")");

  state.Report("detail maps", parts.size());
  std::vector<std::pair<std::string, std::string>> files = {{"bmp4bit.ics", PoiIconSet()}};
  std::string addMaps;
  for (size_t m = 0; m < parts.size(); ++m) BuildDetailMap(state, pieces, parts[m], m, parts.size(), files, addMaps);
  state.Report("addresses", state.summary.addresses);
  state.Report("areas thinned", state.thinnedAreas);
  state.Report("points of interest", state.summary.pois);
  files.insert(files.begin(), {"add_maps.cfg", std::to_string(parts.size()) + addMaps + "\r\n"});
  if (state.heights != nullptr) AddElevation(state, files);
  // A subfile name is looked up in the base map first: the two containers
  // must not share one.
  std::set<std::string> baseNames;
  for (const auto& [name, bytes] : baseFiles) baseNames.insert(name);
  for (const auto& [name, bytes] : files) {
    if (baseNames.count(name) != 0) Refuse("both the base map and the detail maps hold " + name);
  }
  const std::string detail = Container(files, "the detail maps");

  result.files.push_back({state.options.baseMapName, base});
  result.files.push_back({kDetailMapFileName, detail});
  state.summary.maps = 1 + int(parts.size());
  state.summary.changedNames = model.counts.renamedNames;
  state.summary.bytes = base.size() + detail.size();
  result.summary = state.summary;
  return result;
}

}  // namespace

MapBuildResult BuildMapSet(const OsmModel& model, const ElevationGrid* heights, const MapBuildOptions& options,
                           const MapBuildProgress& progress) {
  BuildState state{model, heights, options, progress, {}, 0};
  // The program opens a base map by a plain 8.3 name ending ".vkx" or
  // ".img".
  const std::string& name = options.baseMapName;
  const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
  std::string lower;
  for (char c : extension) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (!mapwrite::IsSubfileName(name) || (lower != ".vkx" && lower != ".img") ||
      name.find_first_of("\\/:*?\"<>|") != std::string::npos) {
    MapBuildResult result;
    result.error = "the base map's name \"" + name + "\" is not a map file name (8.3, ending .vkx or .img)";
    return result;
  }
  try {
    return Build(state);
  } catch (const Refused& refused) {
    MapBuildResult result;
    result.error = refused.why;
    return result;
  } catch (const mapwrite::WriteRefusal& refusal) {
    MapBuildResult result;
    result.error = refusal.what();
    return result;
  }
}

}  // namespace ostrel::desktop
