// The OSM extract reader against a town the test writes (osm_town_fixture):
// what lands where in the model, the same model from the PBF that osmium
// (the command-line tool) makes of the XML, the streets as GDAL's own OSM
// driver reads them, and every kind of bad input with its own error.
#include "desktop/osm/osm_extract_reader.h"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/child_process.h"

namespace ostrel::desktop {
namespace osm_extract_reader_test {

using testing::OsmXmlText;
using testing::RivertonXml;
using testing::TownToLonLat;

std::filesystem::path ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ostrel_osm_XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made ? std::filesystem::path(made) : std::filesystem::path();
}

std::filesystem::path WriteText(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
  const auto path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Converts with the osmium tool; the PBF's path.
std::filesystem::path OsmiumCat(const std::filesystem::path& xml, const std::string& pbfName) {
  const auto pbf = xml.parent_path() / pbfName;
  testing::ChildProcess osmium({OSTREL_OSMIUM, "cat", "--overwrite", "-o", pbf.string(), xml.string()}, false);
  EXPECT_EQ(osmium.Wait(), 0) << "osmium cat " << xml;
  return pbf;
}

// Metres between two positions near the town.
double MetresApart(LonLat a, LonLat b) {
  const double dx = (a.lon - b.lon) * 111132.0 * std::cos(46.5 * 3.141592653589793 / 180);
  const double dy = (a.lat - b.lat) * 111132.0;
  return std::hypot(dx, dy);
}

LonLat Town(double x, double y) {
  const auto p = TownToLonLat(x, y);
  return {p.lon, p.lat};
}

class OsmExtractReader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = ScratchDir();
    xml_ = WriteText(dir_, "riverton.osm", RivertonXml());
    read_ = new OsmReadResult(ReadOsmExtract(xml_));
  }
  static void TearDownTestSuite() {
    delete read_;
    read_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static const OsmModel& Model() { return read_->model; }
  static const Street* FindStreet(const std::string& display) {
    for (const auto& street : Model().streets)
      if (street.name.Display() == display) return &street;
    return nullptr;
  }

  static inline std::filesystem::path dir_, xml_;
  static inline OsmReadResult* read_ = nullptr;
};

TEST_F(OsmExtractReader, ReadsTheTownsStreetsWithTheirNamesSplit) {
  ASSERT_FALSE(read_->failure) << read_->failure.message;
  const OsmModel& model = Model();
  // 28 halves of the grid, the motorway, three short streets, the footpath.
  EXPECT_EQ(model.streets.size(), 33u);
  EXPECT_EQ(model.words.types, (std::vector<std::string>{"St", "Ave", "Rd", "Ln"}));
  EXPECT_EQ(model.words.prefixes, (std::vector<std::string>{"N", "S", "E", "W"}));
  EXPECT_TRUE(model.words.suffixes.empty());

  const Street* oak = FindStreet("N Oak St");
  ASSERT_NE(oak, nullptr);
  EXPECT_EQ(oak->name, (StreetName{"Oak", "St", "N", ""}));
  EXPECT_EQ(oak->name.Composite(), "Oak\x09St\x10N");
  EXPECT_EQ(oak->roadClass, RoadClass::kStreet);
  // Cut at the crossings at y = 200, 400 and 600.
  ASSERT_EQ(oak->segments.size(), 4u);
  EXPECT_LT(MetresApart(oak->segments[0].points.front(), Town(-400, 0)), 0.05);
  EXPECT_LT(MetresApart(oak->segments[0].points.back(), Town(-400, 200)), 0.05);
  EXPECT_LT(MetresApart(oak->segments[3].points.back(), Town(-400, 700)), 0.05);

  const Street* main = FindStreet("S Main Ave");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(StreetCategoryOf(main->roadClass), StreetCategory::kMainRoad);
  EXPECT_TRUE(IsBaseMapRoad(main->roadClass));
  const Street* station = FindStreet("W Station Rd");
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(StreetCategoryOf(station->roadClass), StreetCategory::kMainRoad);
  EXPECT_FALSE(IsBaseMapRoad(station->roadClass));
  const Street* path = FindStreet("Park Path");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(StreetCategoryOf(path->roadClass), StreetCategory::kFootpath);
  // The unnamed motorway is a street without a name.
  const auto motorway = std::find_if(model.streets.begin(), model.streets.end(),
                                     [](const Street& s) { return s.roadClass == RoadClass::kMotorway; });
  ASSERT_NE(motorway, model.streets.end());
  EXPECT_TRUE(motorway->name.IsEmpty());
}

TEST_F(OsmExtractReader, PutsNamesIntoTheCodePage) {
  const OsmModel& model = Model();
  // Kept: "Zürich Ln", "Café Zürich" (in Windows-1252).
  EXPECT_NE(FindStreet("Z\xFCrich Ln"), nullptr);
  const auto poiNamed = [&](const std::string& name) {
    return std::find_if(model.pois.begin(), model.pois.end(), [&](const Poi& p) { return p.name == name; }) !=
           model.pois.end();
  };
  EXPECT_TRUE(poiNamed("Caf\xE9 Z\xFCrich"));
  // Changed: the Cyrillic cafe to its name:en, the accented street and the
  // Greek village by iconv's transliteration, the Chinese hamlet to its
  // question marks.
  EXPECT_TRUE(poiNamed("Cafe Pushkin"));
  EXPECT_NE(FindStreet("Copova ulica"), nullptr);
  ASSERT_EQ(model.places.size(), 3u);
  EXPECT_EQ(model.places[0].name, "Riverton");
  EXPECT_EQ(model.places[0].kind, PlaceKind::kTown);
  EXPECT_EQ(model.places[0].population, 4200u);
  EXPECT_EQ(model.places[1].name, "Athina");
  EXPECT_EQ(model.places[2].name, "??");
  EXPECT_EQ(model.counts.renamedNames, 5u);
  EXPECT_EQ(model.counts.lossyNames, 1u);
}

TEST_F(OsmExtractReader, PlacesHousesOnTheirSideOfTheirStreet) {
  const Street* oak = FindStreet("N Oak St");
  ASSERT_NE(oak, nullptr);
  ASSERT_EQ(oak->segments.size(), 4u);
  const StreetSegment& block = oak->segments[0];
  // Running north: the west side (odd) is its left, the east (even) its right.
  EXPECT_EQ(block.left.parity, Parity::kOdd);
  EXPECT_EQ(block.left.first, 1u);
  EXPECT_EQ(block.left.last, 17u);
  EXPECT_EQ(block.right.parity, Parity::kEven);
  EXPECT_EQ(block.right.first, 2u);
  EXPECT_EQ(block.right.last, 18u);
  ASSERT_EQ(block.right.houses.size(), 9u);
  EXPECT_EQ(block.right.houses[3].text, "8");
  EXPECT_NEAR(block.right.houses[3].fraction, 0.4, 1e-3);
  EXPECT_EQ(oak->segments[1].left.parity, Parity::kUndefined);
  EXPECT_EQ(oak->postcode, "1000");

  // The building's "12A" kept as written, east of N Elm St.
  const Street* elm = FindStreet("N Elm St");
  ASSERT_NE(elm, nullptr);
  ASSERT_EQ(elm->segments.size(), 4u);
  ASSERT_EQ(elm->segments[1].right.houses.size(), 1u);
  EXPECT_EQ(elm->segments[1].right.houses[0].text, "12A");
  EXPECT_EQ(elm->segments[1].right.houses[0].number, 12u);
  EXPECT_NEAR(elm->segments[1].right.houses[0].fraction, 0.55, 1e-3);

  // The interpolation way's 4 .. 14 between its numbered ends 2 and 16, on
  // the north side (the left of E Mill Rd, which runs east).
  const Street* mill = FindStreet("E Mill Rd");
  ASSERT_NE(mill, nullptr);
  ASSERT_EQ(mill->segments.size(), 4u);
  const SideRange& north = mill->segments[0].left;
  EXPECT_EQ(north.parity, Parity::kEven);
  EXPECT_EQ(north.first, 2u);
  EXPECT_EQ(north.last, 16u);
  ASSERT_EQ(north.houses.size(), 8u);
  for (size_t k = 0; k < north.houses.size(); ++k) {
    EXPECT_EQ(north.houses[k].number, 2 + 2 * k);
    EXPECT_EQ(north.houses[k].interpolated, k > 0 && k < 7);
    EXPECT_LT(MetresApart(north.houses[k].at, Town(50 + 20.0 * k, 420)), 0.5) << k;
  }
  EXPECT_EQ(Model().counts.unassignedAddresses, 0u);

  // A house addressed by a street's own (Cyrillic) name is found on the
  // street under the name the map gives it (its name:en).
  const Street* peace = FindStreet("Peace St");
  ASSERT_NE(peace, nullptr);
  ASSERT_EQ(peace->segments.size(), 1u);
  ASSERT_EQ(peace->segments[0].right.houses.size(), 1u);
  EXPECT_EQ(peace->segments[0].right.houses[0].text, "1");
  EXPECT_NEAR(peace->segments[0].right.houses[0].fraction, 0.5, 1e-3);

  ASSERT_EQ(Model().postcodes.size(), 2u);
  EXPECT_EQ(Model().postcodes[0].code, "1000");
  EXPECT_EQ(Model().postcodes[0].houses, 19u);
  EXPECT_EQ(Model().postcodes[0].city, "Riverton");
  EXPECT_EQ(Model().postcodes[1].code, "2000");
  EXPECT_EQ(Model().postcodes[1].houses, 8u);
  EXPECT_LT(MetresApart(Model().postcodes[1].centre, Town(120, 420)), 0.5);
}

TEST_F(OsmExtractReader, SortsPointsOfInterestIntoTheirCategories) {
  std::map<std::string, PoiCategory> category;
  for (const auto& poi : Model().pois) category[poi.name] = poi.category;
  const std::map<std::string, PoiCategory> expected = {
      {"Cafe Pushkin", PoiCategory::kFood},          {"Caf\xE9 Z\xFCrich", PoiCategory::kFood},
      {"Riverton Fuel", PoiCategory::kFuel},         {"Hotel Riverton", PoiCategory::kLodging},
      {"Mill Museum", PoiCategory::kSights},         {"Central Pharmacy", PoiCategory::kHealth},
      {"ATM Square", PoiCategory::kCash},            {"Riverton Station", PoiCategory::kTransport},
      {"Corner Bakery", PoiCategory::kShops},
  };
  EXPECT_EQ(category, expected);
  EXPECT_EQ(Model().counts.unnamedPois, 1u);
}

TEST_F(OsmExtractReader, ReadsAreasWithHolesRiversAndRailways) {
  std::map<std::string, const Area*> areas;
  std::map<AreaKind, int> kinds;
  for (const auto& area : Model().areas) {
    areas[area.name] = &area;
    ++kinds[area.kind];
  }
  const std::map<AreaKind, int> expectedKinds = {{AreaKind::kWater, 1},   {AreaKind::kForest, 1},
                                                 {AreaKind::kFarmland, 1}, {AreaKind::kBuiltUp, 1},
                                                 {AreaKind::kPark, 1},     {AreaKind::kAirfield, 1},
                                                 {AreaKind::kBuilding, 1}};
  EXPECT_EQ(kinds, expectedKinds);
  ASSERT_TRUE(areas.count("Lake Clear"));
  const Area& lake = *areas["Lake Clear"];
  EXPECT_EQ(lake.kind, AreaKind::kWater);
  EXPECT_TRUE(lake.fromRelation);
  ASSERT_EQ(lake.polygons.size(), 1u);
  EXPECT_EQ(lake.polygons[0].outer.size(), 5u);
  ASSERT_EQ(lake.polygons[0].inners.size(), 1u);  // the island
  for (const LonLat& p : lake.polygons[0].inners[0])
    EXPECT_TRUE(MetresApart(p, Town(550, -760)) < 1 || MetresApart(p, Town(650, -760)) < 1 ||
                MetresApart(p, Town(650, -700)) < 1 || MetresApart(p, Town(550, -700)) < 1);
  ASSERT_TRUE(areas.count("Central Park"));
  EXPECT_EQ(areas["Central Park"]->kind, AreaKind::kPark);
  EXPECT_FALSE(areas["Central Park"]->fromRelation);
  ASSERT_TRUE(areas.count("Town Forest"));
  EXPECT_EQ(areas["Town Forest"]->kind, AreaKind::kForest);
  ASSERT_TRUE(areas.count("Riverton Airfield"));
  EXPECT_EQ(areas["Riverton Airfield"]->kind, AreaKind::kAirfield);
  EXPECT_EQ(Model().areas.size(), 7u);
  EXPECT_EQ(Model().counts.incompleteRelations, 1u);  // Far Wood

  ASSERT_EQ(Model().lines.size(), 2u);
  EXPECT_EQ(Model().lines[0].kind, LineKind::kRiver);
  EXPECT_EQ(Model().lines[0].name, "Green River");
  EXPECT_EQ(Model().lines[0].points.size(), 3u);
  EXPECT_EQ(Model().lines[1].kind, LineKind::kRailway);
  EXPECT_EQ(Model().lines[1].name, "North Railway");

  // The header's box: the data's extent and 100 m.
  EXPECT_LT(MetresApart(Model().bounds.southWest, Town(-1100, -1050)), 0.05);
  EXPECT_LT(MetresApart(Model().bounds.northEast, Town(1100, 1300)), 0.05);
}

TEST_F(OsmExtractReader, GivesTheSameModelFromThePbfThatOsmiumWrites) {
  const auto pbf = OsmiumCat(xml_, "riverton.osm.pbf");
  const OsmReadResult fromPbf = ReadOsmExtract(pbf);
  ASSERT_FALSE(fromPbf.failure) << fromPbf.failure.message;
  EXPECT_TRUE(fromPbf.model == Model());
  EXPECT_EQ(fromPbf.model.streets.size(), Model().streets.size());
  EXPECT_EQ(fromPbf.model.addresses, Model().addresses);
  EXPECT_EQ(fromPbf.model.areas, Model().areas);
  // Also from memory, as the fuzz target reads it.
  std::ifstream in(pbf, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(ReadOsmExtractFromMemory(bytes, "riverton.osm.pbf").model == Model());
}

// GDAL's OSM driver (an independent reading of the same file): every way it
// finds with a highway tag the map takes is one of our streets' ways, with
// its name, its points and in the same order.
TEST_F(OsmExtractReader, StreetsMatchGdalsOwnOsmDriver) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpenEx(xml_.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  ASSERT_NE(dataset, nullptr);
  OGRLayerH lines = GDALDatasetGetLayerByName(dataset, "lines");
  ASSERT_NE(lines, nullptr);
  // Our segments by their way, joined again.
  std::map<int64_t, std::pair<const Street*, std::vector<LonLat>>> ours;
  for (const auto& street : Model().streets)
    for (const auto& segment : street.segments) {
      auto& [owner, points] = ours[segment.wayId];
      owner = &street;
      points.insert(points.end(), segment.points.begin() + (points.empty() ? 0 : 1), segment.points.end());
    }
  size_t compared = 0;
  // The driver reads the file in passes; the lines layer is read alone.
  GDALDatasetResetReading(dataset);
  OGRFeatureH feature;
  OGRLayerH layerOf = nullptr;
  while ((feature = GDALDatasetGetNextFeature(dataset, &layerOf, nullptr, nullptr, nullptr)) != nullptr) {
    if (layerOf != lines) {
      OGR_F_Destroy(feature);
      continue;
    }
    const char* highway = OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "highway"));
    const std::string name = OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "name"));
    const int64_t id = std::stoll(OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "osm_id")));
    if (std::string(highway).empty()) {
      OGR_F_Destroy(feature);
      continue;
    }
    ++compared;
    ASSERT_TRUE(ours.count(id)) << "way " << id << " " << name;
    const auto& [street, points] = ours[id];
    // Names of the code page's ASCII part read the same both ways.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      EXPECT_EQ(street->osmName, name) << id;
    }
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    ASSERT_EQ(static_cast<size_t>(OGR_G_GetPointCount(geometry)), points.size()) << id;
    for (int k = 0; k < OGR_G_GetPointCount(geometry); ++k) {
      EXPECT_NEAR(OGR_G_GetX(geometry, k), points[k].lon, 1e-7) << id;
      EXPECT_NEAR(OGR_G_GetY(geometry, k), points[k].lat, 1e-7) << id;
    }
    OGR_F_Destroy(feature);
  }
  GDALClose(dataset);
  EXPECT_EQ(compared, ours.size());
  EXPECT_EQ(compared, 33u);  // the 33 streets, a way each
}

// Every kind of bad input, each with its own error and a message that names
// the file and the problem.
TEST_F(OsmExtractReader, RefusesBadInputWithItsOwnError) {
  const std::string pbf = [] {
    const auto path = OsmiumCat(xml_, "bad_source.osm.pbf");
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }();
  ASSERT_GT(pbf.size(), 600u);
  std::string flipped = pbf;
  for (size_t k = 200; k < flipped.size(); k += 97) flipped[k] = static_cast<char>(flipped[k] ^ 0x5A);
  // The first blob header's type field (1, a string: 0x0A) made field 9.
  std::string untyped = pbf;
  ASSERT_EQ(untyped[4], '\x0A');
  untyped[4] = '\x4A';
  // A blob that the file's end cuts inside its data, and one whose length
  // says 64 KiB and more.
  const std::string cut = pbf.substr(0, pbf.size() - 1);
  std::string huge = pbf;
  huge[1] = '\x01';

  OsmXmlText longWay;
  std::vector<int64_t> nodes;
  for (int k = 0; k < 100000; ++k) nodes.push_back(longWay.Node(0.01 * k, 0));
  longWay.Way({longWay.Node(0, 10), longWay.Node(10, 10)}, {{"highway", "residential"}, {"name", "Short St"}});
  longWay.Way(nodes, {{"highway", "residential"}, {"name", "Endless St"}});

  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    OsmReadError error;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"empty file", "empty.osm", "", OsmReadError::kEmptyFile, "empty"},
      {"truncated PBF", "half.osm.pbf", pbf.substr(0, pbf.size() / 2), OsmReadError::kDamagedPbf, "PBF"},
      {"PBF short of a byte", "cut.osm.pbf", cut, OsmReadError::kDamagedPbf, "the file ends inside its data"},
      {"PBF blob without its type", "untyped.osm.pbf", untyped, OsmReadError::kDamagedPbf, "blob 0 at byte 0"},
      {"PBF blob header too long", "huge.osm.pbf", huge, OsmReadError::kDamagedPbf, "a blob header of"},
      {"damaged PBF", "flipped.osm.pbf", flipped, OsmReadError::kDamagedPbf, "PBF"},
      {"not PBF at all", "noise.pbf", std::string(300, '\x07'), OsmReadError::kDamagedPbf, "PBF"},
      {"XML that is not OSM", "page.osm", "<?xml version='1.0'?>\n<html><body>hello</body></html>\n",
       OsmReadError::kNotOsmXml, "not an OSM XML file"},
      {"broken XML", "broken.osm", "<osm version=\"0.6\"><node id=\"1\" lat=\"1\" lon=\"1\"></osm>",
       OsmReadError::kNotOsmXml, "not an OSM XML file"},
      {"no streets", "nostreets.osm", testing::NoStreetsXml(), OsmReadError::kNoStreets, "no streets"},
      {"name too long, refused", "longname.osm", testing::LongStreetNameXml(), OsmReadError::kNameTooLong, "way 1"},
      {"way of 100,000 nodes", "longway.osm", longWay.Text(), OsmReadError::kWayTooLong, "way 2 has 100000 nodes"},
      {"multipolygon not closed", "open.osm", testing::OpenMultipolygonXml(), OsmReadError::kMultipolygonNotClosed,
       "relation 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = WriteText(dir_, c.name, c.bytes);
    OsmReadOptions options;
    options.refuseLongNames = true;
    const OsmReadResult read = ReadOsmExtract(path, options);
    EXPECT_EQ(read.failure.error, c.error) << read.failure.message;
    EXPECT_NE(read.failure.message.find(c.name), std::string::npos) << read.failure.message;
    EXPECT_NE(read.failure.message.find(c.message), std::string::npos) << read.failure.message;
    EXPECT_TRUE(read.model.streets.empty());
  }
  const OsmReadResult missing = ReadOsmExtract(dir_ / "missing.osm");
  EXPECT_EQ(missing.failure.error, OsmReadError::kCannotOpen);
}

// A name longer than the tables take is shortened at a word (a street's
// base, its type kept; a house number; a point of interest's name, its
// first word alone when that is longer) and listed in UTF-8, as the extract
// wrote it; the read goes on. Refused, it is damage, told in UTF-8 too.
TEST_F(OsmExtractReader, ShortensANameTooLongAtAWordAndListsItInUtf8) {
  OsmXmlText town;
  town.Way({town.Node(0, 0), town.Node(100, 0)},
           {{"highway", "residential"}, {"name", "Maximilianstra\xC3\x9F" "e der Allerl\xC3\xA4ngsten Namen im Land St"}});
  town.Node(50, 10, {{"addr:housenumber", "12 im Hinterhaus beim Nebengeb\xC3\xA4ude links hinten"},
                     {"addr:street", "Shore St"}});
  town.Node(50, 20, {{"amenity", "cafe"}, {"name", "Nebengeb\xC3\xA4ude der St\xC3\xA4" "dtischen Musikschule und Bibliothek"}});
  town.Node(50, 30, {{"amenity", "bar"}, {"name", "Rehabilitaci\xC3\xB3" "delsserveisdesalutmentaldelaciutatvella"}});
  const auto path = WriteText(dir_, "longnames.osm", town.Text());
  const OsmReadResult read = ReadOsmExtract(path);
  ASSERT_FALSE(read.failure) << read.failure.message;
  ASSERT_EQ(read.model.streets.size(), 1u);
  EXPECT_EQ(read.model.streets[0].name, (StreetName{"Maximilianstra\xDF" "e der Allerl\xE4ngsten", "St", "", ""}));
  ASSERT_EQ(read.model.pois.size(), 2u);
  EXPECT_EQ(read.model.pois[0].name, "Nebengeb\xE4ude der St\xE4" "dtischen Musikschule");
  EXPECT_EQ(read.model.pois[1].name, "Rehabilitaci\xF3" "delsserveisdesalutmentaldela");
  ASSERT_EQ(read.model.addresses.size(), 1u);
  EXPECT_EQ(read.model.addresses[0].number, "12 im Hinterhaus beim Nebengeb\xE4ude links");
  ASSERT_EQ(read.model.shortened.size(), 4u);
  const std::string all = read.model.shortened[0] + "\n" + read.model.shortened[1] + "\n" + read.model.shortened[2] +
                          "\n" + read.model.shortened[3];
  for (const char* told :
       {"node 3: the house number \"12 im Hinterhaus beim Nebengeb\xC3\xA4ude links hinten\" is longer than 41 "
        "characters; shortened to \"12 im Hinterhaus beim Nebengeb\xC3\xA4ude links\"",
        "node 4: the name \"Nebengeb\xC3\xA4ude der St\xC3\xA4" "dtischen Musikschule und Bibliothek\" takes 55 "
        "characters; the name tables take 41; shortened to \"Nebengeb\xC3\xA4ude der St\xC3\xA4" "dtischen Musikschule\"",
        "node 5: the name \"Rehabilitaci\xC3\xB3",
        "way 1: the street name \"Maximilianstra\xC3\x9F" "e der Allerl\xC3\xA4ngsten Namen im Land St\" takes 51 "
        "characters; the name tables take 41; shortened to \"Maximilianstra\xC3\x9F" "e der Allerl\xC3\xA4ngsten "
        "St\""})
    EXPECT_NE(all.find(told), std::string::npos) << told << "\n" << all;

  OsmReadOptions refuse;
  refuse.refuseLongNames = true;
  const OsmReadResult refused = ReadOsmExtract(path, refuse);
  EXPECT_EQ(refused.failure.error, OsmReadError::kNameTooLong);
  EXPECT_NE(refused.failure.message.find("Nebengeb\xC3\xA4ude"), std::string::npos) << refused.failure.message;
}

// Told to step over damaged objects, the read leaves them out, lists them
// and keeps the rest; a name too long is shortened and listed apart, or,
// refused, listed with the damaged objects.
TEST_F(OsmExtractReader, StepsOverDamagedObjectsWhenTold) {
  OsmXmlText town;
  town.Way({town.Node(0, 0), town.Node(100, 0)}, {{"highway", "residential"}, {"name", "Shore St"}});
  town.Way({town.Node(0, 10), town.Node(100, 10)},
           {{"highway", "residential"}, {"name", "The Very Long Name Of A Street Nobody Can Store St"}});
  const int64_t a = town.Node(0, 50), b = town.Node(50, 50), c = town.Node(50, 100), d = town.Node(0, 100);
  const int64_t open = town.Way({a, b, c, d}, {});
  town.Relation({{open, "outer"}}, {{"type", "multipolygon"}, {"natural", "water"}, {"name", "Open Pond"}});
  OsmReadOptions options;
  options.skipDamagedObjects = true;
  const auto path = WriteText(dir_, "damaged.osm", town.Text());
  const OsmReadResult read = ReadOsmExtract(path, options);
  ASSERT_FALSE(read.failure) << read.failure.message;
  ASSERT_EQ(read.model.streets.size(), 2u);
  EXPECT_EQ(read.model.streets[1].name.Composite(), "The Very Long Name Of A Street Nobody\tSt");
  EXPECT_TRUE(read.model.areas.empty());
  ASSERT_EQ(read.model.skipped.size(), 1u);
  EXPECT_EQ(read.model.skipped[0].error, static_cast<int>(OsmReadError::kMultipolygonNotClosed));
  EXPECT_EQ(read.model.shortened.size(), 1u);

  options.refuseLongNames = true;
  const OsmReadResult refused = ReadOsmExtract(path, options);
  ASSERT_FALSE(refused.failure) << refused.failure.message;
  EXPECT_EQ(refused.model.streets, read.model.streets);
  ASSERT_EQ(refused.model.skipped.size(), 2u);
  EXPECT_EQ(refused.model.skipped[1].error, static_cast<int>(OsmReadError::kNameTooLong));
  EXPECT_TRUE(refused.model.shortened.empty());
}

// A folder of the test's own for the read's temporary file, and the
// options that send every extract's node locations there.
OsmReadOptions FileIndexOptions(const std::filesystem::path& folder) {
  std::filesystem::create_directory(folder);
  OsmReadOptions options;
  options.temporaryFolder = folder;
  options.fileIndexFromBytes = 0;
  return options;
}

// The node locations in a file of the temporary folder give the very model
// that the read in memory gives, from the XML, the PBF and the PBF's bytes.
TEST_F(OsmExtractReader, GivesTheSameModelWithTheNodeLocationsInATemporaryFile) {
  const auto folder = dir_ / "index_same";
  const OsmReadOptions options = FileIndexOptions(folder);
  const auto pbf = OsmiumCat(xml_, "riverton_file_index.osm.pbf");
  for (const auto& path : {xml_, pbf}) {
    SCOPED_TRACE(path.string());
    const OsmReadResult read = ReadOsmExtract(path, options);
    ASSERT_FALSE(read.failure) << read.failure.message;
    EXPECT_TRUE(read.model == Model());
  }
  std::ifstream in(pbf, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(ReadOsmExtractFromMemory(bytes, "riverton.osm.pbf", options).model == Model());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The file is taken from the threshold's size of the extract on, and only
// with a folder: a folder that is not there fails the read that needs it,
// with a message that names it, and no other.
TEST_F(OsmExtractReader, TakesTheTemporaryFileFromTheThresholdOn) {
  const auto size = std::filesystem::file_size(xml_);
  const auto missing = dir_ / "no_such_folder";
  struct Case {
    const char* what;
    std::filesystem::path folder;
    uint64_t threshold;
    bool failsForTheFolder;
  };
  const Case cases[] = {
      {"at the threshold", missing, size, true},
      {"below it", missing, size + 1, false},
      {"no folder", {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OsmReadOptions options;
    options.temporaryFolder = c.folder;
    options.fileIndexFromBytes = c.threshold;
    const OsmReadResult read = ReadOsmExtract(xml_, options);
    if (c.failsForTheFolder) {
      EXPECT_EQ(read.failure.error, OsmReadError::kCannotOpen);
      EXPECT_NE(read.failure.message.find(missing.string()), std::string::npos) << read.failure.message;
      EXPECT_TRUE(read.model.streets.empty());
    } else {
      EXPECT_FALSE(read.failure) << read.failure.message;
      EXPECT_TRUE(read.model == Model());
    }
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Whichever way the read ends, the temporary folder holds nothing of it:
// a success, a PBF damaged inside its compressed data (past the framing's
// check, so the read has begun), an extract without streets and one that
// stops at a name too long.
TEST_F(OsmExtractReader, LeavesNothingInTheTemporaryFolder) {
  const auto pbf = OsmiumCat(xml_, "riverton_left.osm.pbf");
  std::string damaged = [&] {
    std::ifstream in(pbf, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }();
  ASSERT_GT(damaged.size(), 600u);
  for (size_t k = damaged.size() - 8; k < damaged.size(); ++k) damaged[k] = static_cast<char>(damaged[k] ^ 0x5A);
  struct Case {
    const char* what;
    std::filesystem::path path;
    OsmReadError error;
  };
  const Case cases[] = {
      {"success", pbf, OsmReadError::kNone},
      {"damaged data", WriteText(dir_, "damaged_data.osm.pbf", damaged), OsmReadError::kDamagedPbf},
      {"no streets", OsmiumCat(WriteText(dir_, "nostreets_left.osm", testing::NoStreetsXml()), "nostreets.osm.pbf"),
       OsmReadError::kNoStreets},
      {"name too long", WriteText(dir_, "longname_left.osm", testing::LongStreetNameXml()), OsmReadError::kNameTooLong},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].what);
    const auto folder = dir_ / ("index_left_" + std::to_string(k));
    OsmReadOptions options = FileIndexOptions(folder);
    options.refuseLongNames = true;
    const OsmReadResult read = ReadOsmExtract(cases[k].path, options);
    EXPECT_EQ(read.failure.error, cases[k].error) << read.failure.message;
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
}

}  // namespace osm_extract_reader_test
}  // namespace ostrel::desktop
