#include "desktop/demo/demo_map_writer.h"

#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "desktop/demo/demo_map_layers.h"
#include "desktop/demo/demo_map_plan.h"
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/elevation_tile_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_set_writer.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::demo {

using namespace ostrel::mapwrite;
using namespace ostrel::demo::map_parts;

namespace {

using layer_type::kPoint, layer_type::kArea, layer_type::kLine, layer_type::kValued;
constexpr int16_t kUnsigned = PlainTableWriter::kUnsigned;

// ---- The base map: the region and its database "region". ----

// The villages of the region, their built-up areas and their names.
constexpr DemoPosition kVillages[4] = {{15000, 300}, {-15000, -300}, {0, -20000}, {-12000, 14000}};
constexpr const char* kVillageNames[4] = {"Mirnovac", "Sutlovo", "Gradinja", "Korvica"};

// The base map's database with its tables (in table order) and its layers,
// the named objects in the order their records are added.
struct RegionMap {
  AttributeDbWriter region{"region"};
  PlainTableWriter& placeNames = region.AddPlainTable({});    // table 0: places
  PlainTableWriter& roadNames = region.AddPlainTable({});     // table 1: roads
  PlainTableWriter& waterNames = region.AddPlainTable({});    // table 2: water
  PlainTableWriter& airportNames = region.AddPlainTable({});  // table 3: airports
  PlainTableWriter& parkNames = region.AddPlainTable({});     // table 4: parks
  TownLayer farmland{kArea, kDemoFarmland, false}, forest{kArea, kDemoForest, false},
      builtUp{kArea, kDemoBuiltUp, false}, lake{kArea, kDemoLake, false}, river{kLine, kDemoRiver, false},
      roads{kLine, kDemoRoads, false}, motorway{kLine, kDemoMotorway, false}, places{kPoint, kDemoPlaces, false},
      airfields{kArea, kDemoAirfields, false}, regionParks{kArea, kDemoRegionParks, false};
  std::vector<NamedObject> named;
  PlacedObjects placed;
  ObjectAddresses addresses;
};

// Farmland, forest and the built-up areas of the town and the villages.
void AddLandCover(RegionMap& map) {
  for (int k = 0; k < 8; ++k) {
    const double a = 2 * ostrel::kPi * k / 8 + 0.3;
    const DemoPosition c{22000 * std::cos(a), 30000 * std::sin(a)};
    map.farmland.Area({Blob(c, 7000, 9000, 10, 0.15)}, 1, false);
  }
  map.farmland.Area({RectangleRing(-9000, -9000, 9000, 8000)}, 1, false);
  map.forest.Area({Blob({1500, 5200}, 2600, 2100, 14, 0.12)}, 2, false);
  map.forest.Area({Blob({-3'600, -5'600}, 2200, 1900, 12, 0.1)}, 2, false);
  map.forest.Area({Blob({-24000, 26000}, 6000, 5000, 12, 0.2)}, 2, false);
  map.forest.Area({Blob({26000, -24000}, 5000, 6000, 12, 0.2)}, 2, false);
  map.builtUp.Area({RectangleRing(-2600, -2200, 2600, 2600)}, 0, false);
  for (DemoPosition v : kVillages) map.builtUp.Area({Blob(v, 700, 600, 10, 0.1)}, 0, false);
}

// Lake Mirna and the Korva river.
void AddRegionWater(RegionMap& map) {
  map.named.push_back(
      {&map.lake, map.lake.Area({LakeMirnaRing()}, 0, true), &map.waterNames, 1, "Lake Mirna", {2700, -2250}});
  std::vector<DemoPosition> riverLine;
  for (double e = -38000; e <= 38000; e += 500) riverLine.push_back({e, DemoRiverNorth(e)});
  map.named.push_back(
      {&map.river, map.river.Line(riverLine, 0, true), &map.waterNames, 2, "Korva River", {0, DemoRiverNorth(0)}});
}

// The regional roads and the motorway.
void AddRegionRoads(RegionMap& map) {
  TownLayer& roads = map.roads;
  PlainTableWriter* names = &map.roadNames;
  map.named.push_back(
      {&roads, roads.Line({{-38000, 0}, {-15000, -300}, {-2400, 0}}, 2, true), names, 1, "R 702 West", {-15000, -300}});
  map.named.push_back(
      {&roads, roads.Line({{2400, 0}, {15000, 300}, {38000, 0}}, 2, true), names, 1, "R 702 East", {15000, 300}});
  map.named.push_back({&roads, roads.Line({{0, -2400}, {0, -20000}, {2000, -50000}}, 2, true), names, 1,
                       "R 705 South", {0, -20000}});
  map.named.push_back(
      {&roads, roads.Line({{0, 2400}, {0, MotorwayNorth(0)}}, 2, true), names, 1, "R 705 North", {0, 3300}});
  map.named.push_back({&roads, roads.Line({{-12000, 14000}, {-6000, MotorwayNorth(-6000)}}, 2, true), names, 1,
                       "R 711", {-9000, 9000}});
  map.named.push_back({&map.motorway,
                       map.motorway.Line({{-38000, MotorwayNorth(-38000)},
                                          {-4880, MotorwayNorth(-4880)},
                                          {0, MotorwayNorth(0)},
                                          {4880, MotorwayNorth(4880)},
                                          {38000, MotorwayNorth(38000)}},
                                         1, true),
                       names, 2, "Korva Motorway", {0, MotorwayNorth(0)}});
}

// The places, the airfield and the town's parks.
void AddRegionPlaces(RegionMap& map) {
  // The places are cities: points with the city symbol, labelled with
  // their names (as the city search finds them).
  map.named.push_back({&map.places, map.places.Point({0, 2900}, 1, true), &map.placeNames, 0, "Korvenik", {0, 2900}});
  for (int k = 0; k < 4; ++k) {
    const DemoPosition at{kVillages[k].east, kVillages[k].north + 1000};
    map.named.push_back({&map.places, map.places.Point(at, 1, true), &map.placeNames, 0, kVillageNames[k], at});
  }
  // The region's airfield, west of the town, and the town's parks (drawn
  // under the detail map's, where they lie).
  map.named.push_back({&map.airfields, map.airfields.Area({RectangleRing(-7600, -3900, -6400, -3700)}, 0, true),
                       &map.airportNames, 1, "Korva Airfield", {-7000, -3800}});
  for (const Ground& g : kGrounds) {
    if (g.layer != kDemoParks) continue;
    map.named.push_back(
        {&map.regionParks, map.regionParks.Area({GroundRing(g)}, 0, true), &map.parkNames, 1, g.name, GroundMiddle(g)});
  }
}

// The objects placed, the records of their names and the database's search
// groups, then each named object's record address.
void RecordRegion(RegionMap& map, DemoTown& town) {
  for (TownLayer* l : {&map.farmland, &map.forest, &map.builtUp, &map.lake, &map.river, &map.roads, &map.motorway,
                       &map.places, &map.airfields, &map.regionParks})
    map.placed[l] = l->Place();
  AddNameRecords(map.named, map.placed);
  // The search groups of the plan, in its order.
  for (const plan::SearchGroup& group : kRegionGroups) map.region.AddGroup(plan::GroupLine(group));
  map.region.Finish();
  map.addresses = NoAddresses(map.placed);
  AddressNames(map.named, map.placed, map.addresses, town);
}

// A layer of its row in the plan, with its objects.
DemoLayer RowLayer(const plan::LayerRow& row, TownLayer& layer) {
  CheckLength("layer name", row.name, 29);
  if (std::string(row.name).find(' ') != std::string::npos) FailDemoMap(std::string("layer name ") + row.name + " is not one word");
  CheckLength("layer file", row.file, 8);
  return {row.file, plan::LayersLine(row, row.name, row.file), &layer};
}

std::vector<DemoLayer> RegionLayers(RegionMap& map) {
  TownLayer* const layers[kRegionLayerCount] = {&map.farmland, &map.forest,   &map.builtUp, &map.lake,
                                                &map.river,    &map.roads,    &map.motorway, &map.places,
                                                &map.airfields, &map.regionParks};
  std::vector<DemoLayer> demo;
  for (int k = 0; k < kRegionLayerCount; ++k) demo.push_back(RowLayer(kRegionLayers[k], *layers[k]));
  return demo;
}

// The base map's "lay_info.ini".
IniWriter RegionConfig(const std::vector<DemoLayer>& layers, const AttributeDbWriter& region) {
  IniWriter base;
  base.Section("MAP_INFO").Key("MAP_NAME", "Korva Region").Key("VERSION", "1.0" + std::to_string(kDemoMapVersion));
  base.Section("COPYRIGHT").Key("1", "Invented demo region").Key("2", "Ostrel demonstration");
  base.Section("LAYERS").Key("NUMBER", long(layers.size()));
  for (size_t i = 0; i < layers.size(); ++i) base.Key(std::to_string(i), layers[i].line);
  region.WriteLayersKeys(base);
  region.WriteTableSections(base);
  base.Key("CITY_GROUP", kRegionCityGroup);
  base.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  base.Key("ATTR2LINE", plan::CodeStyles(kRegionLayers, kLine));
  base.Key("ATTR2AREA", plan::CodeStyles(kRegionLayers, kArea));
  base.Section("TRANSFORMCOORD").Key("METRICINFO", "215000");
  base.Key("TRANSFORM", "2 0 0 15.5 -45.5 383 383 16.5 -44.5");
  const DemoLonLat sw = DemoToLonLat({-2700, -2500}), ne = DemoToLonLat({2700, 2700});
  base.Key("INITIAL_CENTER", IniNumber(sw.longitude) + " " + IniNumber(ne.longitude) + " " + IniNumber(-ne.latitude) +
                                 " " + IniNumber(-sw.latitude));
  base.Section("LIMITRECTANGLE").Key("BOUNDRECT", "15.5 16.5 -45.5 -44.5");
  CheckIni(base);
  return base;
}

// The base map's subfiles; its named objects noted in `town`.
MapFiles BaseMapFiles(DemoTown& town) {
  RegionMap map;
  AddLandCover(map);
  AddRegionWater(map);
  AddRegionRoads(map);
  AddRegionPlaces(map);
  RecordRegion(map, town);
  const std::vector<DemoLayer> layers = RegionLayers(map);
  MapFiles files = {
      {"meta.cfg", "; Korva Region: the Ostrel demonstration base map, version " + std::to_string(kDemoMapVersion) +
                       "\r\n"},
      {"bbmp4bit.ics", PoiIconSet()},
      {"lay_info.ini", RegionConfig(layers, map.region).Text()},
  };
  AddLayerFiles(layers, map.addresses, map.placed, files);
  for (const auto& [name, bytes] : Written(map.region.Write())) files.push_back({name, bytes});
  return files;
}

// ---- The detail map: the town and its database "korven". ----

// The detail map's database with its tables (in table order), the postcode
// and value streams and the town's layers; the named objects in the order
// their records are added.
struct TownMap {
  TownMap() {
    korven.UseZip(1, 0);
    korven.UseMarine(1, 1);
    korven.UseHouseNumbers(1, 1);
  }

  AttributeDbWriter korven{"korven"};
  NameIndexWriter& poiTable = korven.AddPoiTable();                                                   // table 0
  PlainTableWriter& streetTable = korven.AddPlainTable({{'l', 4, kUnsigned}, {'l', 4, kUnsigned}});  // table 1
  PlainTableWriter& placeTable = korven.AddPlainTable({});                                           // table 2
  PlainTableWriter& waterTable = korven.AddPlainTable({});                                           // table 3
  PlainTableWriter& parkTable = korven.AddPlainTable({});                                            // table 4
  AddressTableWriter& zip = korven.AddZipPosition(true);
  RecordStreamWriter& marine = korven.AddMarinePosition();
  // The districts' postcode records and the linked house-number ranges.
  uint32_t zipRecords[4] = {};
  uint32_t lettersLink = 0, entrancesLink = 0, sidesLink = 0;

  TownLayer blocks{kArea, kDemoBlocks, true}, parks{kArea, kDemoParks, true}, grounds{kArea, kDemoGrounds, true},
      water{kArea, kDemoWater, true}, buildings{kArea, kDemoBuildings, true}, railway{kLine, kDemoRailway, true},
      footpaths{kLine, kDemoFootpaths, true}, streets{kLine, kDemoStreets, true},
      mainRoads{kLine, kDemoMainRoads, true}, pois{kValued, kDemoPois, true};
  std::map<uint16_t, TownLayer*> byId = {
      {kDemoBlocks, &blocks},       {kDemoParks, &parks},         {kDemoGrounds, &grounds},
      {kDemoWater, &water},         {kDemoBuildings, &buildings}, {kDemoRailway, &railway},
      {kDemoFootpaths, &footpaths}, {kDemoStreets, &streets},     {kDemoMainRoads, &mainRoads},
      {kDemoPois, &pois}};
  std::vector<NamedObject> named;
  PlacedObjects placed;
  ObjectAddresses addresses;
};

// The town's postcodes by district, and the value stream of the linked
// house-number ranges: range fields and format text.
void AddTownAddresses(TownMap& map) {
  AddressTableWriter& zip = map.zip;
  const uint32_t city = zip.AddName("Korvenik"), county = zip.AddName("Korva County");
  for (int d = 0; d < 4; ++d)
    map.zipRecords[d] = zip.AddAddress(uint32_t(std::stoul(kPostcodes[d])), city, zip.AddName(kDistricts[d]), county);
  RecordStreamWriter& marine = map.marine;
  const int rangeField = marine.AddField("Range", 0xA400);
  const int formatField = marine.AddField("Format", 0xE400);
  auto linked = [&](std::vector<std::pair<uint8_t, std::string>> fields) {
    return AddressTableWriter::RangeLink(marine.AddRecord(fields));
  };
  map.lettersLink = linked({{uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(2, 'A', 5))},
                            {uint8_t(formatField), std::string("12%#", 4)}});
  map.entrancesLink = linked({{uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(2, 31, 7))},
                              {uint8_t(formatField), std::string("%%\x11\x11", 4)},
                              {uint8_t(formatField), std::string("-\0\0\0", 4)}});
  map.sidesLink = linked({{uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(0, 2, 16))},
                          {uint8_t(rangeField), Be32(AddressTableWriter::ShortRange(1, 1, 20))}});
}

// Blocks between the residential streets, buildings in the centre.
void AddBlocks(TownMap& map) {
  for (double w = -kGridHalf; w < kGridHalf; w += kGridStep) {
    for (double s = -kGridHalf; s < kGridHalf; s += kGridStep) {
      const DemoPosition middle{w + kGridStep / 2, s + kGridStep / 2};
      if (InGround(middle)) continue;
      map.blocks.Area({RectangleRing(w + 20, s + 20, w + kGridStep - 20, s + kGridStep - 20)}, 0, false);
      if (std::fabs(middle.east) > 900 || std::fabs(middle.north) > 900) continue;
      for (int b = 0; b < 4; ++b) {
        const double bw = w + 45 + (b % 2) * 115, bs = s + 45 + (b / 2) * 115;
        map.buildings.Area({RectangleRing(bw, bs, bw + 90, bs + 80 - 10 * (b % 2))}, 0, false);
      }
    }
  }
}

// The parks and grounds, the river, the lake and the railway.
void AddTownGroundsAndWater(TownMap& map) {
  for (const Ground& g : kGrounds) {
    TownLayer* layer = map.byId.at(g.layer);
    const bool park = g.layer == kDemoParks;
    map.named.push_back({layer, layer->Area({GroundRing(g)}, 0, true), park ? &map.parkTable : &map.placeTable, 1,
                         g.name, GroundMiddle(g)});
  }
  std::vector<DemoPosition> band;
  for (double e = -kDetailHalfEast; e <= kDetailHalfEast; e += 200) band.push_back({e, DemoRiverNorth(e) + 45});
  for (double e = kDetailHalfEast; e >= -kDetailHalfEast; e -= 200) band.push_back({e, DemoRiverNorth(e) - 45});
  map.named.push_back(
      {&map.water, map.water.Area({band}, 0, true), &map.waterTable, 1, "Korva River", {0, DemoRiverNorth(0)}});
  map.named.push_back(
      {&map.water, map.water.Area({LakeMirnaRing()}, 0, true), &map.waterTable, 1, "Lake Mirna", {2700, -2250}});
  std::vector<DemoPosition> track;
  for (double e = -kDetailHalfEast; e <= kDetailHalfEast + 1; e += kDetailHalfEast / 4) track.push_back({e, 1800});
  map.named.push_back(
      {&map.railway, map.railway.Line(track, 0, true), &map.placeTable, 2, "Korva Railway", {0, 1800}});
}

// A street segment on its layer (main roads, streets or footpaths) with
// its composite and shown names, postcode and district.
void AddStreetSegment(TownMap& map, DemoTown& town, uint16_t layerId, const std::string& base,
                      const std::string& type, const std::string& prefix, DemoPosition from, DemoPosition to,
                      uint32_t rangeWord) {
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
  map.byId.at(layerId)->Line(shape, uint8_t(layerId == kDemoMainRoads ? 1 : layerId == kDemoStreets ? 2 : 3), true);
  town.streets.push_back(s);
}

// Twenty house numbers a block.
uint32_t BlockHouses(int k) { return AddressTableWriter::ShortRange(0, uint32_t(20 * k + 1), 19); }

// The main roads, segment by segment from the centre outward, even numbers
// on the first side, and the motorway.
void AddMainRoads(TownMap& map, DemoTown& town) {
  for (int k = 0; k < 9; ++k) {
    const double n0 = k * kGridStep, n1 = k == 8 ? MotorwayNorth(0) : (k + 1) * kGridStep;
    AddStreetSegment(map, town, kDemoMainRoads, "Korvenik", "Ave", "N", {0, n0}, {0, n1}, BlockHouses(k));
    const double s1 = k == 8 ? -kDetailHalfNorth : -(k + 1) * kGridStep;
    AddStreetSegment(map, town, kDemoMainRoads, "Korvenik", "Ave", "S", {0, -k * kGridStep}, {0, s1}, BlockHouses(k));
    const double e1 = k == 8 ? kDetailHalfEast : (k + 1) * kGridStep;
    AddStreetSegment(map, town, kDemoMainRoads, "Dolmir", "Rd", "E", {k * kGridStep, 0}, {e1, 0}, BlockHouses(k));
    AddStreetSegment(map, town, kDemoMainRoads, "Dolmir", "Rd", "W", {-k * kGridStep, 0}, {-e1, 0}, BlockHouses(k));
  }
  const uint32_t noHouses = AddressTableWriter::ShortRange(3, 0, 0);
  AddStreetSegment(map, town, kDemoMainRoads, "Korva Motorway", "", "",
                   {-kDetailHalfEast, MotorwayNorth(kDetailHalfEast)}, {0, MotorwayNorth(0)}, noHouses);
  AddStreetSegment(map, town, kDemoMainRoads, "Korva Motorway", "", "", {0, MotorwayNorth(0)},
                   {kDetailHalfEast, MotorwayNorth(kDetailHalfEast)}, noHouses);
}

// The residential streets, segment by segment from the west or south end,
// but where a park or ground lies; three segments carry the linked ranges.
void AddResidentialStreets(TownMap& map, DemoTown& town) {
  for (int i = 0; i < 10; ++i) {
    for (int k = 0; k < 10; ++k) {
      const double a = -kGridHalf + k * kGridStep, b = a + kGridStep;
      const DemoPosition nsFrom{kNorthSouthAt[i], a}, nsTo{kNorthSouthAt[i], b};
      if (!InGround({nsFrom.east, (a + b) / 2})) {
        uint32_t range = BlockHouses(k);
        if (i == 4 && k == 5) range = map.lettersLink;    // Lipa St: 12A to 12F
        if (i == 4 && k == 6) range = map.entrancesLink;  // Lipa St: 3-1 to 3-8
        if (i == 5 && k == 5) range = map.sidesLink;      // Kesten St: 2 to 18, 1 to 21
        AddStreetSegment(map, town, kDemoStreets, kNorthSouth[i].base, kNorthSouth[i].type, "", nsFrom, nsTo, range);
      }
      const DemoPosition ewFrom{a, kEastWestAt[i]}, ewTo{b, kEastWestAt[i]};
      if (!InGround({(a + b) / 2, ewFrom.north}))
        AddStreetSegment(map, town, kDemoStreets, kEastWest[i].base, kEastWest[i].type, "", ewFrom, ewTo,
                         BlockHouses(k));
    }
  }
}

// The footpaths: through Lipnik Park, across the school grounds and along
// the river.
void AddFootpaths(TownMap& map, DemoTown& town) {
  const uint32_t noHouses = AddressTableWriter::ShortRange(3, 0, 0);
  AddStreetSegment(map, town, kDemoFootpaths, "Park Path", "", "", {-1470, 930}, {-930, 1470}, noHouses);
  AddStreetSegment(map, town, kDemoFootpaths, "School Path", "", "", {930, 1050}, {1170, 1050}, noHouses);
  for (double e = -2400; e < 2400; e += 600) {
    AddStreetSegment(map, town, kDemoFootpaths, "River Walk", "", "", {e, DemoRiverNorth(e) + 80},
                     {e + 600, DemoRiverNorth(e + 600) + 80}, noHouses);
  }
}

// The points of interest: their kind is their value, their district their
// category.
void AddPois(TownMap& map, DemoTown& town) {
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
    map.pois.Valued(poi.at, uint8_t(poi.range), uint8_t(poi.category));
    town.pois.push_back(poi);
  }
}

// Where a street segment's layer is among the main roads (0), streets (1)
// and footpaths (2): its street table category less one.
int StreetLayerIndex(const DemoStreetSegment& s) {
  return s.layer == kDemoMainRoads ? 0 : s.layer == kDemoStreets ? 1 : 2;
}

// The objects placed and the records, each referring to its object, then
// the search groups.
void RecordTown(TownMap& map, DemoTown& town) {
  for (auto& [id, layer] : map.byId) map.placed[layer] = layer->Place();
  size_t perLayer[3] = {0, 0, 0};
  for (DemoStreetSegment& s : town.streets) {
    const int which = StreetLayerIndex(s);
    s.object = map.placed[map.byId.at(s.layer)][perLayer[which]++];
    const int district = DistrictOf({(s.from.east + s.to.east) / 2, (s.from.north + s.to.north) / 2});
    map.streetTable.AddRecord(s.stored, int32_t(s.object.node), s.object.slot, uint16_t(which + 1),
                              {PlainTableWriter::U32(map.zipRecords[district]), PlainTableWriter::U32(s.rangeWord)});
  }
  AddNameRecords(map.named, map.placed);
  // The kinds are the point-of-interest table's categories, each named.
  for (int k = 0; k < 7; ++k) {
    const int range = map.poiTable.AddRange(uint8_t(k + 1), {}, kKinds[k]);
    for (int d = 0; d < 4; ++d) {
      uint32_t count = 0;
      for (const DemoPoi& p : town.pois) count += p.range == range + 1 && p.category == d + 1;
      map.poiTable.AddCategory(range, uint8_t(d + 1), kDistricts[d], {}, count);
    }
  }
  for (size_t i = 0; i < town.pois.size(); ++i) {
    DemoPoi& p = town.pois[i];
    p.object = map.placed[&map.pois][i];
    map.poiTable.AddName(p.range - 1, p.category - 1, p.name, p.object.node, p.object.slot);
  }
  // The search groups of the plan, in its order; the streets' group is also
  // the address search, with the street word lists.
  for (size_t g = 0; g < std::size(kTownGroups); ++g) {
    if (int(g) == kTownStreetGroup) {
      map.korven.AddGroup(plan::GroupLine(kTownGroups[g]),
                          {{"_TYPES", "# types.lst"}, {"_PREFIXES", "4 N S E W"}, {"_ADDRESS_INFO", "1"}});
    } else {
      map.korven.AddGroup(plan::GroupLine(kTownGroups[g]));
    }
  }
  map.korven.Finish();
}

// After the database's Finish: the record addresses for the objects.
void AddressTown(TownMap& map, DemoTown& town) {
  map.addresses = NoAddresses(map.placed);
  const auto streetRecords = RecordsOf(map.streetTable);
  size_t streetIndex[3] = {0, 0, 0};
  for (DemoStreetSegment& s : town.streets) {
    const int which = StreetLayerIndex(s);
    s.record = streetRecords.at({uint16_t(which + 1), s.object.node, s.object.slot});
    map.addresses[map.byId.at(s.layer)][streetIndex[which]++] = uint32_t(map.streetTable.File(0)) << 24 | s.record;
  }
  AddressNames(map.named, map.placed, map.addresses, town);
  for (size_t i = 0; i < town.pois.size(); ++i) {
    DemoPoi& p = town.pois[i];
    for (const auto& placed : map.poiTable.Records()) {
      if (placed.objectId == p.object.node && placed.subId == p.object.slot) p.record = placed.record;
    }
    if (p.record == 0) FailDemoMap("no record for " + p.name);
    map.addresses[&map.pois][i] = uint32_t(map.poiTable.File(2)) << 24 | p.record;
  }
}

std::vector<DemoLayer> TownLayers(TownMap& map) {
  TownLayer* const layers[kTownPois] = {&map.blocks,   &map.parks,     &map.grounds, &map.water,    &map.buildings,
                                        &map.railway,  &map.footpaths, &map.streets, &map.mainRoads};
  std::vector<DemoLayer> demo;
  for (int k = 0; k < kTownPois; ++k) demo.push_back(RowLayer(kTownLayers[k], *layers[k]));
  return demo;
}

DemoLayer PoiLayer(TownMap& map) { return RowLayer(kTownLayers[kTownPois], map.pois); }

// The detail map's "town.ini".
IniWriter TownConfig(const std::vector<DemoLayer>& layers, const AttributeDbWriter& korven) {
  IniWriter detail;
  detail.Section("MAP_INFO").Key("MAP_NAME", "Korvenik").Key("MAP_ID", "KORVENIK");
  detail.Key("VERSION", "1.0" + std::to_string(kDemoMapVersion)).Key("IS_ADD", 0).Key("START_SCALE", "5000");
  detail.Key("BND_BOX", "15.9375 16.0625 -45.0625 -44.9375");
  detail.Section("COPYRIGHT").Key("1", "Invented demo town");
  detail.Section("LAYERS").Key("NUMBER", long(layers.size()));
  for (size_t i = 0; i < layers.size(); ++i) detail.Key(std::to_string(i), layers[i].line);
  korven.WriteLayersKeys(detail);
  detail.Section("POI").Key("POI_CONFIG", "townpoi.ini");
  korven.WriteTableSections(detail);
  detail.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  detail.Section("LIMITRECTANGLE").Key("BOUNDRECT", "15.9375 16.0625 -45.0625 -44.9375");
  CheckIni(detail);
  return detail;
}

// The detail map's "townpoi.ini": the points of interest's layer and icons.
IniWriter PoiConfig(const DemoLayer& poiLayer) {
  IniWriter poiConfig;
  poiConfig.Section("LAYERS").Key("NUMBER", 1).Key("0", poiLayer.line);
  poiConfig.Key("POI_CAT2ICON", kKindIcons);
  CheckIni(poiConfig);
  return poiConfig;
}

// Elevation: one tile of samples of DemoHeight, contours every 10 m close
// in, 20 m and 50 m further out.
std::string ElevationFile() {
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
  return WriteElevationFile(tile).bytes;
}

// The detail map's subfiles; its streets, points of interest and named
// objects noted in `town`.
MapFiles DetailMapFiles(DemoTown& town) {
  TownMap map;
  AddTownAddresses(map);
  AddBlocks(map);
  AddTownGroundsAndWater(map);
  AddMainRoads(map, town);
  AddResidentialStreets(map, town);
  AddFootpaths(map, town);
  AddPois(map, town);
  RecordTown(map, town);
  AddressTown(map, town);
  const std::vector<DemoLayer> layers = TownLayers(map);
  const DemoLayer poiLayer = PoiLayer(map);
  const IniWriter topo = ContourSettings(kTileFile);
  CheckIni(topo);
  MapFiles files = {
      {"add_maps.cfg", "1 town.ini\r\n"},
      {"bmp4bit.ics", PoiIconSet()},
      {"town.ini", TownConfig(layers, map.korven).Text()},
      {"townpoi.ini", PoiConfig(poiLayer).Text()},
      {"types.lst", "4\r\nSt\r\nAve\r\nRd\r\nLn\r\n"},
      {"topo3d.ini", topo.Text()},
      {kTileFile, ElevationFile()},
  };
  AddLayerFiles(layers, map.addresses, map.placed, files);
  AddLayerFiles({poiLayer}, map.addresses, map.placed, files);
  for (const auto& [name, bytes] : Written(map.korven.Write())) files.push_back({name, bytes});
  return files;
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

  const MapFiles baseFiles = BaseMapFiles(town_);
  const MapFiles detailFiles = DetailMapFiles(town_);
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
