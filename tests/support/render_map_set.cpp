/*
 * Builds complete map sets for tests that render: a small fixed scene, a scene with named streets
 * and towns, and a generated city of a chosen size. Layer writers turn shapes into layer files,
 * Layer describes how each is shown, and RenderMapSet joins the two. Named sets also get an
 * attribute database, where links run both ways: an object's tail names its record, and the record
 * names the object's place. That fixes the order: create the table, add the objects, build the
 * layer, ask for the places, add the records, finish the database and attach it.
 */
#include "tests/support/render_map_set.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/mapwrite/attribute_db_writer.h"

namespace ostrel::testing {
namespace {

using mapwrite::layer_type::kPoint, mapwrite::layer_type::kArea, mapwrite::layer_type::kLine, mapwrite::layer_type::kBoxed, mapwrite::layer_type::kValued;
constexpr uint8_t kDetailLevels[6] = {1, kDetailMapLevel, 1, kDetailMapLevel, 1, kDetailMapLevel};

// Lists the four corners once, starting at the minimum corner and going along x first; the first
// corner is not repeated at the end.
mapwrite::RingSpec Rectangle(const mapwrite::IntBox& b) {
  mapwrite::RingSpec ring;
  ring.vertices = {{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}};
  return ring;
}

mapwrite::LayerFiles Areas(uint16_t id, const std::vector<mapwrite::AreaSpec>& areas) {
  mapwrite::LayerWriter writer(FixtureLayerHeader(kArea, id));
  for (const mapwrite::AreaSpec& a : areas) writer.AddArea(a);
  return writer.Build();
}

mapwrite::LayerFiles Lines(uint16_t id, const std::vector<std::vector<mapwrite::IntPoint>>& lines, uint8_t code = 0) {
  mapwrite::LayerWriter writer(FixtureLayerHeader(kLine, id));
  for (const auto& points : lines) {
    mapwrite::LineSpec line;
    line.points = points;
    line.code = code;
    // The same short tail for every line, as these layers have no name table. Layers with names
    // use IdTail::Long with a file and a record number.
    line.tail = mapwrite::IdTail::Short(1, 1);
    writer.AddLine(line);
  }
  return writer.Build();
}

mapwrite::LayerFiles Points(uint16_t id, const std::vector<mapwrite::IntPoint>& at, uint8_t code = 2) {
  mapwrite::LayerWriter writer(FixtureLayerHeader(kPoint, id));
  for (const mapwrite::IntPoint& p : at) writer.AddPoint(p, 1, code, mapwrite::IdTail::Short(1, 1));
  return writer.Build();
}

// Leaves the table unset; callers whose layer has names set it afterwards.
FixtureLayer Layer(const std::string& name, const std::string& file, uint8_t type, uint16_t id,
                   const std::string& colour, const std::string& style) {
  FixtureLayer layer{name, file, type, id, 0};
  layer.colour = colour;
  layer.style = style;
  return layer;
}

}  // namespace

// Each id appears twice, once in the layer description and once in the header of its files, and
// the two must be changed together. The list order is the order in which the layers enter the map
// set.
std::vector<RenderLayer> RenderBaseLayers() {
  mapwrite::AreaSpec lake{{Rectangle(kLake)}, 1, {}, false};
  mapwrite::AreaSpec park{{Rectangle(kPark), Rectangle(kParkIsland)}, 2, {}, false};
  mapwrite::AreaSpec block{{Rectangle(kBlock)}, 3, {}, false};
  // The boxed and valued layers have no helper above, so their writers are filled here and built
  // in the list below.
  mapwrite::LayerWriter texts(FixtureLayerHeader(kBoxed, 18));
  texts.AddBoxedPoint({600, 3400, 1400, 3600}, 0x10, 18, 18, 7);
  mapwrite::LayerWriter pois(FixtureLayerHeader(kValued, 19));
  pois.AddValuedPoint({3600, 3600}, 4, 5, 2, 6);
  return {
      {Layer("Water", "water", kArea, 10, "BLUE", "SOLID_FILL"), Areas(10, {lake})},
      {Layer("Parks", "parks", kArea, 11, "GREEN", "SOLID_FILL"), Areas(11, {park})},
      {Layer("Blocks", "blocks", kArea, 12, "DARK_GRAY", "NO_FILL"), Areas(12, {block})},
      {Layer("Highway", "highway", kLine, 13, "RED", "US_INTERSTATE_HW_LINE"),
       Lines(13, {{{200, kHighwayY}, {3900, kHighwayY}}})},
      {Layer("Roads", "roads", kLine, 14, "BLACK", "US_STATE_HW_LINE"), Lines(14, {{{kRoadX, 1300}, {kRoadX, 3900}}, {{kInnerRoadX, 1300}, {kInnerRoadX, 1800}}})},
      {Layer("Streets", "streets", kLine, 15, "CYAN", "US_STREET_LINE"), Lines(15, {{kStreetFrom, kStreetTo}})},
      {Layer("Towns", "towns", kPoint, 16, "RED", "MAJOR_CITIES"), Points(16, {kTownA, kTownB})},
      {Layer("Airports", "airports", kPoint, 17, "BLACK", "AIRPORTS"), Points(17, {kAirport})},
      {Layer("Names", "names", kBoxed, 18, "BLACK", "B11ARIAL"), texts.Build()},
      {Layer("Pois", "pois", kValued, 19, "BLACK", "SOLID_FILL"), pois.Build()},
  };
}

// The ids go on from the base layers' 10 to 19, and the file names differ from theirs, so both
// lists can go into one set.
std::vector<RenderLayer> RenderDetailLayers() {
  mapwrite::AreaSpec houses{{Rectangle(kHouses)}, 4, {}, false};
  std::vector<RenderLayer> layers = {
      {Layer("Houses", "dhouses", kArea, 20, "ORANGE", "SOLID_FILL"), Areas(20, {houses})},
      {Layer("Lanes", "dlanes", kLine, 21, "MAGENTA", "US_STREET_LINE"), Lines(21, {{{1100, kLaneY}, {2000, kLaneY}}})},
  };
  // The detail map shows from level 9 in.
  for (RenderLayer& l : layers) std::copy(std::begin(kDetailLevels), std::end(kDetailLevels), l.layer.levels);
  return layers;
}

// Splits the pairs into parallel vectors for ViewMapSet, where entry k of the files belongs to
// entry k of the layers.
mapwrite::MapSetWriter RenderMapSet(const std::vector<RenderLayer>& base, const std::vector<RenderLayer>& detail) {
  std::vector<FixtureLayer> baseLayers, detailLayers;
  std::vector<mapwrite::LayerFiles> baseFiles, detailFiles;
  for (const RenderLayer& l : base) {
    baseLayers.push_back(l.layer);
    baseFiles.push_back(l.files);
  }
  for (const RenderLayer& l : detail) {
    detailLayers.push_back(l.layer);
    detailFiles.push_back(l.files);
  }
  mapwrite::MapSetWriter set = ViewMapSet(baseLayers, detailLayers, baseFiles, detailFiles);
  // With no detail layers both configuration files are taken out again, so the set consists of the
  // base map.
  if (detail.empty()) set.Remove("detail.ini").Remove("add_maps.cfg");
  return set;
}

// Only Maple Avenue and Birch Road cross, at (1500, 1000); Cedar Lane runs diagonally and Elm
// Street is the shortest. The list is not in name order, so a street's index here is not its
// record number.
std::vector<NamedLine> LabelledStreets() {
  return {
      {"Maple Avenue", {{200, 1000}, {1000, 1000}, {1800, 1000}, {2600, 1000}, {3400, 1000}, {3900, 1000}}},
      {"Birch Road", {{1500, 300}, {1500, 1200}, {1500, 2100}, {1500, 3000}, {1500, 3800}}},
      {"Cedar Lane", {{2200, 2200}, {2700, 2700}, {3200, 3200}, {3700, 3700}}},
      {"Elm Street", {{200, 3400}, {900, 3400}, {1300, 3400}}},
  };
}

// Carlton and Dunmore lie only 80 by 30 units apart, while the other towns have wide space around
// them.
std::vector<NamedPoint> LabelledTowns() {
  return {{"Ashford", {600, 600}},     {"Brookvale", {3000, 600}}, {"Carlton", {2600, 1900}},
          {"Dunmore", {2680, 1930}},   {"Eastwick", {600, 2300}},  {"Fairhaven", {3300, 2400}},
          {"Glenrock", {800, 2900}},   {"Hollins", {2200, 3600}},  {"Ivybridge", {3500, 1400}}};
}

namespace {

// Names the database's tables in the base map's configuration and adds its
// files to the set.
void AttachAttributeDb(mapwrite::MapSetWriter& set, mapwrite::AttributeDbWriter& db) {
  mapwrite::IniWriter& base = set.File("lay_info.ini");
  // The keys go to a scratch writer first, because the base configuration has its own LAYERS
  // section and they must be added to that one. Without such a section they would be dropped
  // silently.
  mapwrite::IniWriter keys;
  keys.Section("LAYERS");
  db.WriteLayersKeys(keys);
  for (mapwrite::IniSection& section : base.MutableSections()) {
    if (section.name != "LAYERS") continue;
    for (const auto& key : keys.Sections()[0].keys) section.keys.push_back(key);
  }
  db.WriteTableSections(base);
  // The database must be finished before this point, as its files are copied into the set here.
  for (const auto& [name, bytes] : db.Files()) set.Plain(name, bytes);
}

}  // namespace

// Tables come before objects because a tail needs the table's file number, and records come after
// Build because they need the objects' places. Record numbers are therefore worked out in advance
// from the sorted names.
mapwrite::MapSetWriter LabelledMapSet() {
  constexpr uint16_t kStreetLayer = 30, kTownLayer = 31;
  mapwrite::AttributeDbWriter db("labels");
  mapwrite::PlainTableWriter& streetTable = db.AddPlainTable({});
  mapwrite::PlainTableWriter& townTable = db.AddPlainTable({});
  // A plain table's records are read in name order: record n (from 1) is
  // the n-th name in that order.
  auto slots = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<std::string> streetNames, townNames;
  for (const NamedLine& l : LabelledStreets()) streetNames.push_back(l.name);
  for (const NamedPoint& p : LabelledTowns()) townNames.push_back(p.name);
  const std::vector<std::string> streetOrder = slots(streetNames), townOrder = slots(townNames);
  auto slotOf = [](const std::vector<std::string>& order, const std::string& name) {
    // Record numbers start at 1: Maple Avenue sorts last of the four streets and gets 4. The name
    // must be in the list, and a repeated name would always give the first record.
    return uint32_t(std::find(order.begin(), order.end(), name) - order.begin()) + 1;
  };

  mapwrite::LayerWriter streets(FixtureLayerHeader(kLine, kStreetLayer));
  std::vector<int> streetObjects;
  for (const NamedLine& l : LabelledStreets()) {
    mapwrite::LineSpec line;
    line.points = l.points;
    line.tail = mapwrite::IdTail::Long(uint8_t(streetTable.File(0)), slotOf(streetOrder, l.name));
    streetObjects.push_back(streets.AddLine(line));
  }
  mapwrite::LayerWriter towns(FixtureLayerHeader(kPoint, kTownLayer));
  std::vector<int> townObjects;
  for (const NamedPoint& p : LabelledTowns()) {
    townObjects.push_back(
        towns.AddPoint(p.at, 1, 2, mapwrite::IdTail::Long(uint8_t(townTable.File(0)), slotOf(townOrder, p.name))));
  }
  const mapwrite::LayerFiles streetFiles = streets.Build(), townFiles = towns.Build();
  for (const std::string& name : streetOrder) {
    // Goes back from name order to the order in which the objects were added: Birch Road is the
    // first record but object 1, counted from 0.
    const size_t k = size_t(std::find(streetNames.begin(), streetNames.end(), name) - streetNames.begin());
    const mapwrite::PlacedObject placed = streets.Place(streetObjects[k]);
    streetTable.AddRecord(name, int32_t(placed.node), placed.slot, 0);
  }
  for (const std::string& name : townOrder) {
    const size_t k = size_t(std::find(townNames.begin(), townNames.end(), name) - townNames.begin());
    const mapwrite::PlacedObject placed = towns.Place(townObjects[k]);
    townTable.AddRecord(name, int32_t(placed.node), placed.slot, 0);
  }
  db.Finish();

  FixtureLayer streetLayer = Layer("Streets", "lstreets", kLine, kStreetLayer, "DARK_GRAY", "US_STREET_LINE");
  // Tables are numbered in the order of the AddPlainTable calls, so the streets have 0 and the
  // towns 1.
  streetLayer.table = 0;
  FixtureLayer townLayer = Layer("Towns", "ltowns", kPoint, kTownLayer, "RED", "MAJOR_CITIES");
  townLayer.table = 1;
  mapwrite::MapSetWriter set = RenderMapSet({{streetLayer, streetFiles}, {townLayer, townFiles}}, {});
  AttachAttributeDb(set, db);
  return set;
}

// Nothing here is random: the same arguments give the same map. With streets asked for,
// segmentsPerStreet must be at least 1, because it is a divisor. A count of 0 still leaves the
// layers in the set, but without objects.
mapwrite::MapSetWriter DenseCityMapSet(int streets, int segmentsPerStreet, int areas, int points, bool named) {
  constexpr int32_t kSide = 4096, kMargin = 8;
  constexpr int kStreetLayers = 3, kAreaLayers = 2, kPointLayers = 2;
  const char* streetStyles[kStreetLayers] = {"US_STREET_LINE", "US_MAJOR_RD_LINE", "US_STATE_HW_LINE"};
  const char* areaStyles[kAreaLayers] = {"SOLID_FILL", "NO_FILL"};
  const char* pointStyles[kPointLayers] = {"SMALL_CITIES", "AIRPORTS"};
  const char* colours[4] = {"DARK_BLUE", "RED", "GREEN", "BROWN"};

  // Streets: rows and columns across the extent, each a polyline that
  // wanders a little around its line.
  std::vector<std::vector<std::vector<mapwrite::IntPoint>>> streetSets(kStreetLayers);
  // At least 1, so that a single street does not divide by zero.
  const int half = streets / 2 > 0 ? streets / 2 : 1;
  for (int s = 0; s < streets; ++s) {
    const bool row = s % 2 == 0;
    // Streets s and s + 1 share a position, one as a row and one as a column. With 10 streets,
    // street 4 lies at 8 + 2 * 4080 / 5 = 1640.
    const int32_t at = kMargin + int32_t((int64_t(s / 2) * (kSide - 2 * kMargin)) / half);
    std::vector<mapwrite::IntPoint> line;
    // One more point than segments, so the street runs from 8 to 4088 whatever the count.
    for (int k = 0; k <= segmentsPerStreet; ++k) {
      const int32_t along = kMargin + int32_t(int64_t(k) * (kSide - 2 * kMargin) / segmentsPerStreet);
      // Shifts the point by -2 to 2 units across the street, so that neighbouring segments are not
      // all in one straight line.
      const int32_t wobble = ((k * 7 + s * 3) % 5) - 2;
      line.push_back(row ? mapwrite::IntPoint{along, std::min(kSide - 1, std::max(1, at + wobble))}
                         : mapwrite::IntPoint{std::min(kSide - 1, std::max(1, at + wobble)), along});
    }
    // Dealing the streets out by threes while rows and columns alternate by twos gives each layer
    // both directions.
    streetSets[size_t(s % kStreetLayers)].push_back(line);
  }
  // Blocks: small squares on a grid.
  std::vector<std::vector<mapwrite::AreaSpec>> areaSets(kAreaLayers);
  // Finds the smallest square grid with enough cells: 10 areas need a side of 4, which makes cells
  // of 1020 units. Starting at 1 keeps the division valid for 0 areas.
  int side = 1;
  while (side * side < areas) ++side;
  const int32_t cell = (kSide - 2 * kMargin) / side;
  for (int a = 0; a < areas; ++a) {
    const int32_t x = kMargin + (a % side) * cell + 2, y = kMargin + (a / side) * cell + 2;
    // Leaves 4 units between neighbours when cells are at least 7 wide: with a side of 4 the first
    // square spans 10 to 1026 and the next starts at 1030. In smaller cells the square keeps 3
    // units and the gap shrinks.
    const mapwrite::IntBox box{x, y, x + std::max(3, cell - 4), y + std::max(3, cell - 4)};
    areaSets[size_t(a % kAreaLayers)].push_back(mapwrite::AreaSpec{{Rectangle(box)}, uint8_t(a % 7), {}, false});
  }
  std::vector<std::vector<mapwrite::IntPoint>> pointSets(kPointLayers);
  for (int p = 0; p < points; ++p) {
    // Large prime steps, wrapped to the 4080 units inside the margin, scatter the points: point 0
    // is at (8, 8) and point 1 at (3847, 2737). The 64-bit product keeps large counts from
    // overflowing.
    const int32_t x = kMargin + int32_t((int64_t(p) * 7919) % (kSide - 2 * kMargin));
    const int32_t y = kMargin + int32_t((int64_t(p) * 104729) % (kSide - 2 * kMargin));
    pointSets[size_t(p % kPointLayers)].push_back({x, y});
  }

  std::vector<FixtureLayer> layers;
  std::vector<mapwrite::LayerFiles> files;
  uint16_t id = 100;
  // Reads id at the time of the call, so the loops below raise id only after a layer is done.
  // Areas get 100 and 101, streets 102 to 104, points 105 and 106.
  auto header = [&](uint8_t type) {
    mapwrite::LayerHeaderSpec h = FixtureLayerHeader(type, id);
    h.depth = 4;
    return h;
  };
  for (int k = 0; k < kAreaLayers; ++k, ++id) {
    mapwrite::LayerWriter writer(header(kArea));
    for (const mapwrite::AreaSpec& a : areaSets[size_t(k)]) writer.AddArea(a);
    // The offset of 2 keeps the index within the four colours and gives the areas GREEN and BROWN.
    layers.push_back(Layer("Blocks" + std::to_string(k), "cblk" + std::to_string(k), kArea, id, colours[k + 2],
                           areaStyles[k]));
    files.push_back(writer.Build());
  }
  // Named: each street and point layer has a plain table of its objects'
  // names in the attribute database ("Street 0001", "Place 0001" ...,
  // numbered so that name order is the objects' order), object n naming
  // record n + 1.
  mapwrite::AttributeDbWriter db("labels");
  auto nameTable = [&](FixtureLayer& layer) -> mapwrite::PlainTableWriter* {
    if (!named) return nullptr;
    // The count before the new table is added is that table's index, so these two lines must keep
    // their order.
    layer.table = db.TableCount();
    return &db.AddPlainTable({});
  };
  auto tail = [&](mapwrite::PlainTableWriter* table, size_t n) {
    return table == nullptr ? mapwrite::IdTail::Short(1, 1) : mapwrite::IdTail::Long(uint8_t(table->File(0)), uint32_t(n + 1));
  };
  auto addNames = [](mapwrite::PlainTableWriter* table, const mapwrite::LayerWriter& writer, const std::vector<int>& objects,
                     const std::string& prefix) {
    if (table == nullptr) return;
    for (size_t n = 0; n < objects.size(); ++n) {
      char number[24];
      // Padding to four digits keeps name order equal to object order, which the record numbers in
      // the tails rely on. It holds up to 9999 objects a layer, since "10000" would sort before
      // "1001".
      std::snprintf(number, sizeof number, " %04zu", n + 1);
      const mapwrite::PlacedObject placed = writer.Place(objects[n]);
      table->AddRecord(prefix + number, int32_t(placed.node), placed.slot, 0);
    }
  };
  for (int k = 0; k < kStreetLayers; ++k, ++id) {
    layers.push_back(Layer("Streets" + std::to_string(k), "cstr" + std::to_string(k), kLine, id, colours[k],
                           streetStyles[k]));
    mapwrite::PlainTableWriter* table = nameTable(layers.back());
    mapwrite::LayerWriter writer(header(kLine));
    std::vector<int> objects;
    for (const auto& points : streetSets[size_t(k)]) {
      mapwrite::LineSpec line;
      line.points = points;
      line.code = uint8_t(k);
      // The list's size before the push is this object's index, so the first street gets record 1.
      line.tail = tail(table, objects.size());
      objects.push_back(writer.AddLine(line));
    }
    files.push_back(writer.Build());
    // Called after Build, as the records need the final place of each object.
    addNames(table, writer, objects, "Street");
  }
  for (int k = 0; k < kPointLayers; ++k, ++id) {
    layers.push_back(Layer("Places" + std::to_string(k), "cpts" + std::to_string(k), kPoint, id, "BLACK",
                           pointStyles[k]));
    mapwrite::PlainTableWriter* table = nameTable(layers.back());
    mapwrite::LayerWriter writer(header(kPoint));
    std::vector<int> objects;
    for (const mapwrite::IntPoint& p : pointSets[size_t(k)]) objects.push_back(writer.AddPoint(p, 1, 2, tail(table, objects.size())));
    files.push_back(writer.Build());
    addNames(table, writer, objects, "Place");
  }
  std::vector<RenderLayer> base;
  // Each loop above pushes one layer and one set of files, so equal indexes belong together.
  for (size_t k = 0; k < layers.size(); ++k) base.push_back({layers[k], files[k]});
  mapwrite::MapSetWriter set = RenderMapSet(base, {});
  if (named) {
    db.Finish();
    AttachAttributeDb(set, db);
  }
  return set;
}

}  // namespace ostrel::testing
