// An area cut out of an extract: the box and the polygon files (osmium's
// .poly form and GeoJSON) as they are parsed and refused, the test of a
// point against a large outline (its bands of latitude) against a plain
// count over every edge, and the reader's cut against `osmium extract` of
// the same town and area: the same streets, points of interest, places,
// areas and lines kept.
#include "desktop/osm/extract_area.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <set>
#include <tuple>

#include "desktop/osm/osm_extract_reader.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/child_process.h"

namespace ostrel::desktop {
namespace extract_area_test {

namespace fs = std::filesystem;
using testing::TownToLonLat;

fs::path ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "ostrel_area_XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made ? fs::path(made) : fs::path();
}

fs::path WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

LonLat Town(double x, double y) {
  const auto p = TownToLonLat(x, y);
  return {p.lon, p.lat};
}

// A .poly file of rings given in the town's metres ("!" names a hole).
std::string PolyOf(const std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>>& rings) {
  std::string text = "riverton part\n";
  for (const auto& [name, corners] : rings) {
    text += name + "\n";
    for (const auto& [x, y] : corners) {
      const LonLat at = Town(x, y);
      char line[80];
      std::snprintf(line, sizeof line, "   %.9E   %.9E\n", at.lon, at.lat);
      text += line;
    }
    text += "END\n";
  }
  return text + "END\n";
}

// The same rings as a GeoJSON Polygon (the first the outer ring).
std::string GeoJsonOf(const std::vector<std::vector<std::pair<double, double>>>& rings) {
  std::string text = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                     R"("geometry":{"type":"Polygon","coordinates":[)";
  for (size_t r = 0; r < rings.size(); ++r) {
    text += r ? ",[" : "[";
    std::vector<std::pair<double, double>> closed = rings[r];
    closed.push_back(closed.front());
    for (size_t k = 0; k < closed.size(); ++k) {
      const LonLat at = Town(closed[k].first, closed[k].second);
      char point[80];
      std::snprintf(point, sizeof point, "%s[%.9f,%.9f]", k ? "," : "", at.lon, at.lat);
      text += point;
    }
    text += "]";
  }
  return text + "]}}]}";
}

// An irregular outline over the town's west and centre, with a hole over
// Central Park's corner, in metres.
const std::vector<std::pair<double, double>> kOutline = {{-837, -463}, {263, -611}, {417, 283}, {-91, 733}, {-689, 517}};
const std::vector<std::pair<double, double>> kHole = {{-331, -177}, {-87, -181}, {-93, 89}, {-327, 93}};

TEST(ExtractArea, ABoxHoldsWhatLiesWithinIt) {
  const ExtractAreaResult box = ParseBoxText("14.1,46.2,14.9,46.8");
  ASSERT_TRUE(box.Ok()) << box.error;
  const ExtractArea& area = box.area.front();
  EXPECT_TRUE(area.Contains({14.5, 46.5}));
  EXPECT_TRUE(area.Contains({14.1, 46.2}));
  EXPECT_FALSE(area.Contains({14.0999, 46.5}));
  EXPECT_FALSE(area.Contains({14.5, 46.8001}));
  EXPECT_TRUE(ParseBoxText(" -0.5 , +51.25,0.25,51.75").Ok());
}

TEST(ExtractArea, APolyFileHoldsItsOuterRingsButNotTheirHoles) {
  const std::string text = PolyOf({{"1", kOutline}, {"!2", kHole}, {"3", {{900, 900}, {1000, 900}, {1000, 1000}}}});
  const ExtractAreaResult poly = ParsePolyText(text, "part.poly");
  ASSERT_TRUE(poly.Ok()) << poly.error;
  const ExtractArea& area = poly.area.front();
  EXPECT_TRUE(area.Contains(Town(0, 0)));
  EXPECT_TRUE(area.Contains(Town(-700, 400)));
  EXPECT_FALSE(area.Contains(Town(-200, -50)));   // in the hole
  EXPECT_FALSE(area.Contains(Town(400, 600)));    // outside the outline, inside its box
  EXPECT_FALSE(area.Contains(Town(-800, 700)));
  EXPECT_TRUE(area.Contains(Town(980, 920)));     // the second outer ring
  EXPECT_FALSE(area.Contains(Town(920, 980)));
  // A corner is inside.
  const ExtractAreaResult triangle = ParsePolyText("t\n1\n 14.0 46.0\n 14.1 46.0\n 14.1 46.1\nEND\nEND\n", "t.poly");
  ASSERT_TRUE(triangle.Ok()) << triangle.error;
  EXPECT_TRUE(triangle.area.front().Contains({14.1, 46.1}));
  EXPECT_TRUE(triangle.area.front().Contains({14.0, 46.0}));
  EXPECT_FALSE(triangle.area.front().Contains({14.01, 46.09}));
}

// A star of many corners: the banded test against a plain even-odd count
// over every edge, on a grid of points across its box.
TEST(ExtractArea, ALargeOutlineGivesThePlainCountsAnswerEverywhere) {
  Ring star;
  for (int k = 0; k < 2000; ++k) {
    const double angle = 2 * 3.141592653589793 * k / 2000;
    const double radius = (k % 2 ? 0.35 : 1.0) + 0.1 * std::sin(7 * angle);
    star.push_back({10 + radius * std::cos(angle), 50 + 0.7 * radius * std::sin(angle)});
  }
  const ExtractArea area = ExtractArea::OfRings({star}, {});
  const auto plain = [&star](LonLat at) {
    bool inside = false;
    for (size_t i = 0, j = star.size() - 1; i < star.size(); j = i++) {
      if ((star[i].lat > at.lat) != (star[j].lat > at.lat) &&
          at.lon < star[i].lon + (at.lat - star[i].lat) * (star[j].lon - star[i].lon) / (star[j].lat - star[i].lat))
        inside = !inside;
    }
    return inside;
  };
  int inside = 0;
  for (int i = 0; i <= 80; ++i)
    for (int j = 0; j <= 80; ++j) {
      const LonLat at{8.8 + 2.4 * i / 80.0 + 1e-7, 49.2 + 1.6 * j / 80.0 + 1e-7};
      ASSERT_EQ(area.Contains(at), plain(at)) << at.lon << " " << at.lat;
      inside += plain(at);
    }
  EXPECT_GT(inside, 500);
}

TEST(ExtractArea, DamagedBoxesAreRefusedNamingTheOption) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"14.1,46.2,14.9", "four numbers W,S,E,N"},
      {"14.1,46.2,14.9,46.8,1", "four numbers"},
      {"a,b,c,d", "four numbers"},
      {"14.1,,14.9,46.8", "four numbers"},
      {"14.1,46.2,14.9,46.8x", "four numbers"},
      {"nan,46.2,14.9,46.8", "four numbers"},
      // Two signs: "+-14.1" was read as -14.1, a box of 29 degrees.
      {"+-14.1,46.2,14.9,46.8", "four numbers"},
      {"", "four numbers"},
      {"14.9,46.2,14.1,46.8", "west must lie below east"},
      {"14.1,46.8,14.9,46.8", "south below north"},
      {"170,46,190,47", "within -180..180"},
      {"14,-91,15,47", "within -90..90"},
  };
  for (const auto& [text, problem] : cases) {
    const ExtractAreaResult box = ParseBoxText(text);
    EXPECT_FALSE(box.Ok()) << text;
    EXPECT_TRUE(box.area.empty()) << text;
    EXPECT_NE(box.error.find("--bbox"), std::string::npos) << box.error;
    EXPECT_NE(box.error.find(problem), std::string::npos) << text << ": " << box.error;
  }
  EXPECT_TRUE(ParseBoxText("+14.1,46.2,14.9,+46.8").Ok()) << "one sign is taken";
}

TEST(ExtractArea, DamagedPolyFilesAreRefusedWithTheFileAndTheLine) {
  const std::string ring = "1\n 14.0 46.0\n 14.1 46.0\n 14.1 46.1\nEND\n";
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"", "line 1", "starts with its name"},
      {"name\n", "", "ends without its closing END"},
      {"name\n" + ring, "", "ends without its closing END"},
      {"name\n1\n 14.0 46.0\n 14.1 46.0\n", "", "ends inside a ring"},
      {"name\n1\n 14.0 46.0\n 14.1\n 14.1 46.1\nEND\nEND\n", "line 4", "not a longitude and a latitude"},
      {"name\n1\n 14.0 46.0\n 14.1 46.0 3\nEND\nEND\n", "line 4", "not a longitude and a latitude"},
      {"name\n1\n 14.0 46.0\n 14.1 inf\nEND\nEND\n", "line 4", "not a longitude and a latitude"},
      // Two signs (found by the area_polygon fuzz target, which read -0.5).
      {"name\n1\n 14.0 46.0\n +-0.5 46.0\n 14.1 46.1\nEND\nEND\n", "line 4", "not a longitude and a latitude"},
      {"name\n1\n 14.0 46.0\n 194.1 46.0\n 14.1 46.1\nEND\nEND\n", "line 4", "outside -180..180"},
      {"name\n1\n 14.0 46.0\n 14.1 46.0\nEND\nEND\n", "line 5", "at least 3"},
      // Two corners and the first again enclose nothing.
      {"name\n1\n 14.0 46.0\n 14.1 46.0\n 14.0 46.0\nEND\nEND\n", "line 6", "at least 3"},
      {"name\n1\n 14.0 46.0\n 14.1 46.0\n 14.1 46.0\n 14.0 46.0\nEND\nEND\n", "line 7", "at least 3"},
      {"name\n!1\n 14.0 46.0\n 14.1 46.0\n 14.1 46.1\nEND\nEND\n", "", "no outer ring"},
      {"name\n" + ring + "END\nmore\n", "line 8", "follows the file's closing END"},
      {"name\n\n 14.0 46.0\nEND\nEND\n", "line 2", "a ring's name is empty"},
  };
  for (const auto& [text, line, problem] : cases) {
    const ExtractAreaResult poly = ParsePolyText(text, "part.poly");
    EXPECT_FALSE(poly.Ok()) << text;
    EXPECT_EQ(poly.error.rfind("part.poly", 0), 0u) << poly.error;
    EXPECT_NE(poly.error.find(line), std::string::npos) << text << ": " << poly.error;
    EXPECT_NE(poly.error.find(problem), std::string::npos) << text << ": " << poly.error;
  }
}

TEST(ExtractArea, GeoJsonPolygonsAreReadThroughOgrAndOtherFilesRefused) {
  const fs::path dir = ScratchDir();
  const ExtractAreaResult json = ReadAreaFile(WriteText(dir / "part.geojson", GeoJsonOf({kOutline, kHole})));
  ASSERT_TRUE(json.Ok()) << json.error;
  const ExtractAreaResult poly = ReadAreaFile(WriteText(dir / "part.poly", PolyOf({{"1", kOutline}, {"!2", kHole}})));
  ASSERT_TRUE(poly.Ok()) << poly.error;
  for (int i = -900; i <= 900; i += 37)
    for (int j = -900; j <= 900; j += 41)
      ASSERT_EQ(json.area.front().Contains(Town(i, j)), poly.area.front().Contains(Town(i, j))) << i << " " << j;
  EXPECT_FALSE(json.area.front().Contains(Town(-200, -50)));

  const std::string multi =
      R"({"type":"MultiPolygon","coordinates":[[[[14,46],[14.1,46],[14.1,46.1],[14,46]]],)"
      R"([[[15,47],[15.1,47],[15.1,47.1],[15,47]]]]})";
  const ExtractAreaResult two = ReadAreaFile(WriteText(dir / "two.json", multi));
  ASSERT_TRUE(two.Ok()) << two.error;
  EXPECT_TRUE(two.area.front().Contains({14.07, 46.03}));
  EXPECT_TRUE(two.area.front().Contains({15.07, 47.03}));
  EXPECT_FALSE(two.area.front().Contains({14.5, 46.5}));

  const std::vector<std::pair<std::string, std::string>> bad = {
      {R"({"type":"Point","coordinates":[14,46]})", "not a Polygon or MultiPolygon"},
      {R"({"type":"Polygon","coordinates":[[[14,46],[14.1,46]]]})", ""},
      {R"({"type":"Polygon","coordinates":[[[14,46],[14.1,46],[14,46]]]})", "at least 3"},
      {R"({"type":"Polygon","coordinates":[[[14,46],[194,46],[14,46.1],[14,46]]]})", "outside -180..180"},
      {R"({"type":"FeatureCollection","features":[]})", "holds no polygon"},
      {R"({"type":"Polygon","coordinates":[[[14,46],)", "not a GeoJSON file GDAL reads"},
  };
  for (size_t k = 0; k < bad.size(); ++k) {
    const fs::path file = WriteText(dir / ("bad" + std::to_string(k) + ".geojson"), bad[k].first);
    const ExtractAreaResult read = ReadAreaFile(file);
    EXPECT_FALSE(read.Ok()) << bad[k].first;
    EXPECT_EQ(read.error.rfind(file.string(), 0), 0u) << read.error;
    EXPECT_NE(read.error.find(bad[k].second), std::string::npos) << read.error;
  }
  EXPECT_NE(ReadAreaFile(dir / "missing.poly").error.find("cannot open"), std::string::npos);
  EXPECT_NE(ReadAreaFile(WriteText(dir / "empty.poly", "")).error.find("is empty"), std::string::npos);
  EXPECT_NE(ReadAreaFile(dir).error.find("is a folder"), std::string::npos);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// A polygon in another coordinate system (GeoJSON's "crs"): NTF (Paris) in
// grads, its longitudes from the Paris meridian (2.33722917 degrees east of
// Greenwich), a grad 0.9 degrees. The area lies where the polygon is, in
// WGS 84 longitude and latitude, not at its grads taken for degrees.
TEST(ExtractArea, AGeoJsonPolygonInAnotherCoordinateSystemIsTurnedIntoWgs84) {
  const fs::path dir = ScratchDir();
  const std::string paris =
      R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::4807"}},)"
      R"("features":[{"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":)"
      R"([[[-0.05,53.95],[0.05,53.95],[0.05,54.05],[-0.05,54.05],[-0.05,53.95]]]}}]})";
  const ExtractAreaResult read = ReadAreaFile(WriteText(dir / "paris.geojson", paris));
  ASSERT_TRUE(read.Ok()) << read.error;
  const ExtractArea& area = read.area.front();
  // The centre: 0 grads from Paris, 54 grads north (48.6 degrees); the datum
  // moves it by about a hundred metres.
  EXPECT_TRUE(area.Contains({2.33722917, 48.6}));
  EXPECT_NEAR((area.Box().southWest.lon + area.Box().northEast.lon) / 2, 2.33722917, 0.005);
  EXPECT_NEAR((area.Box().southWest.lat + area.Box().northEast.lat) / 2, 48.6, 0.005);
  EXPECT_NEAR(area.Box().northEast.lat - area.Box().southWest.lat, 0.09, 0.001) << "0.1 grad is 0.09 degrees";
  EXPECT_FALSE(area.Contains({0.0, 54.0})) << "not the grads taken for degrees";
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// ---- The reader's cut against osmium extract --------------------------------------

// What a model keeps, by OSM id: the named streets' ways, the points of
// interest, the places (by name), the areas and the lines.
struct Kept {
  std::set<int64_t> streetWays, pois, areas, lines;
  std::set<std::string> places;
  bool operator==(const Kept&) const = default;
};

// What osmium extract kept, kind by kind (a difference names its kind).
void ExpectSameKept(const Kept& ours, const Kept& theirs) {
  EXPECT_EQ(ours.streetWays, theirs.streetWays);
  EXPECT_EQ(ours.pois, theirs.pois);
  EXPECT_EQ(ours.places, theirs.places);
  EXPECT_EQ(ours.areas, theirs.areas);
  EXPECT_EQ(ours.lines, theirs.lines);
}

Kept KeptOf(const OsmModel& model) {
  Kept kept;
  for (const Street& street : model.streets)
    if (!street.osmName.empty())
      for (const StreetSegment& segment : street.segments) kept.streetWays.insert(segment.wayId);
  for (const Poi& poi : model.pois) kept.pois.insert(poi.osmId);
  for (const Area& area : model.areas) kept.areas.insert(area.fromRelation ? -area.osmId : area.osmId);
  for (const Line& line : model.lines) kept.lines.insert(line.wayId);
  for (const Place& place : model.places) kept.places.insert(place.name);
  return kept;
}

// "W,S,E,N" of a box, as --bbox and osmium extract -b take it.
std::string BoxArgument(LonLat sw, LonLat ne) {
  char text[128];
  std::snprintf(text, sizeof text, "%.7f,%.7f,%.7f,%.7f", sw.lon, sw.lat, ne.lon, ne.lat);
  return text;
}

class ExtractAreaCut : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = ScratchDir();
    xml_ = WriteText(dir_ / "riverton.osm", testing::RivertonXml());
    whole_ = new OsmReadResult(ReadOsmExtract(xml_));
  }
  static void TearDownTestSuite() {
    delete whole_;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // osmium extract of the town (smart: ways and multipolygons kept whole),
  // read whole.
  static OsmModel OsmiumExtract(const std::vector<std::string>& area, const std::string& out,
                                const fs::path& source = xml_) {
    std::vector<std::string> command = {OSTREL_OSMIUM, "extract"};
    command.insert(command.end(), area.begin(), area.end());
    for (const char* argument : {"-s", "smart", "--set-bounds", "--overwrite", "-o"}) command.push_back(argument);
    command.push_back((dir_ / out).string());
    command.push_back(source.string());
    testing::ChildProcess osmium(command, false);
    EXPECT_EQ(osmium.Wait(), 0) << "osmium extract";
    const OsmReadResult read = ReadOsmExtract(dir_ / out);
    EXPECT_FALSE(read.failure) << read.failure.message;
    return read.model;
  }
  static inline fs::path dir_, xml_;
  static inline OsmReadResult* whole_ = nullptr;
};

TEST_F(ExtractAreaCut, ABoxKeepsWhatOsmiumExtractKeeps) {
  const LonLat sw = Town(-537, -351), ne = Town(163, 611);
  const std::string text = BoxArgument(sw, ne);
  OsmReadOptions options;
  options.area = ParseBoxText(text).area.front();
  const OsmReadResult cut = ReadOsmExtract(xml_, options);
  ASSERT_FALSE(cut.failure) << cut.failure.message;
  const OsmModel osmium = OsmiumExtract({"-b", text}, "box.osm.pbf");
  const Kept ours = KeptOf(cut.model), theirs = KeptOf(osmium);
  ExpectSameKept(ours, theirs);
  // A real cut: some of the town is left out, and a street crossing the
  // box's edge is kept whole.
  const Kept whole = KeptOf(whole_->model);
  EXPECT_LT(ours.streetWays.size(), whole.streetWays.size());
  EXPECT_LT(ours.pois.size(), whole.pois.size());
  EXPECT_GT(ours.streetWays.size(), 4u);
  LonLatBox reach;
  for (const Street& street : cut.model.streets)
    for (const StreetSegment& segment : street.segments)
      for (const LonLat& at : segment.points) reach.Extend(at);
  EXPECT_LT(reach.southWest.lon, sw.lon);
  EXPECT_GT(reach.northEast.lat, ne.lat);
  EXPECT_NEAR(cut.model.bounds.southWest.lon, osmium.bounds.southWest.lon, 1e-7);
  EXPECT_NEAR(cut.model.bounds.southWest.lat, osmium.bounds.southWest.lat, 1e-7);
  EXPECT_NEAR(cut.model.bounds.northEast.lon, osmium.bounds.northEast.lon, 1e-7);
  EXPECT_NEAR(cut.model.bounds.northEast.lat, osmium.bounds.northEast.lat, 1e-7);
}

TEST_F(ExtractAreaCut, APolygonWithAHoleKeepsWhatOsmiumExtractKeeps) {
  const fs::path poly = WriteText(dir_ / "part.poly", PolyOf({{"1", kOutline}, {"!2", kHole}}));
  OsmReadOptions options;
  options.area = ReadAreaFile(poly).area.front();
  const OsmReadResult cut = ReadOsmExtract(xml_, options);
  ASSERT_FALSE(cut.failure) << cut.failure.message;
  const Kept ours = KeptOf(cut.model), theirs = KeptOf(OsmiumExtract({"-p", poly.string()}, "poly.osm.pbf"));
  ExpectSameKept(ours, theirs);
  const Kept whole = KeptOf(whole_->model);
  EXPECT_LT(ours.pois.size(), whole.pois.size());
  EXPECT_LT(ours.streetWays.size(), whole.streetWays.size());
}

// The houses of a model: street and number.
std::set<std::pair<std::string, std::string>> HousesOf(const OsmModel& model) {
  std::set<std::pair<std::string, std::string>> houses;
  for (const AddressPoint& a : model.addresses) houses.insert({a.street, a.number});
  return houses;
}

// A node outside the box that a kept way uses keeps its own objects, as in
// osmium's cut: a cafe and a house at a street's far end, the numbers an
// interpolation way reaches out to, a hamlet at a footpath's end, and a pub
// on a node of a multipolygon's member way that lies wholly outside; a
// tagged node on no kept way stays out.
TEST_F(ExtractAreaCut, TheNodesOutsideThatAKeptWayUsesKeepTheirObjectsAsInOsmiumsCut) {
  testing::OsmXmlText osm;
  const int64_t inside = osm.Node(0, 0);
  const int64_t far = osm.Node(400, 0, {{"amenity", "cafe"}, {"name", "Edge Cafe"},
                                        {"addr:housenumber", "9"}, {"addr:street", "Edge St"}});
  osm.Way({inside, far}, {{"highway", "residential"}, {"name", "Edge St"}});
  const int64_t two = osm.Node(20, 15, {{"addr:housenumber", "2"}, {"addr:street", "Edge St"}});
  const int64_t ten = osm.Node(380, 15, {{"addr:housenumber", "10"}, {"addr:street", "Edge St"}});
  osm.Way({two, ten}, {{"addr:interpolation", "even"}});
  osm.Way({osm.Node(0, 20), osm.Node(0, 300, {{"place", "hamlet"}, {"name", "Outer End"}})},
          {{"highway", "footway"}});
  osm.Node(400, 200, {{"amenity", "cafe"}, {"name", "Far Cafe"}});
  const int64_t a = osm.Node(-50, -50), b = osm.Node(50, -50), c = osm.Node(400, -300),
                d = osm.Node(-400, -300, {{"amenity", "pub"}, {"name", "Lake Pub"}});
  const int64_t shore = osm.Way({a, b}, {});
  const int64_t rest = osm.Way({b, c, d, a}, {});
  osm.Relation({{shore, "outer"}, {rest, "outer"}}, {{"type", "multipolygon"}, {"natural", "water"}, {"name", "Edge Lake"}});
  const fs::path source = WriteText(dir_ / "edge.osm", osm.Text());
  const std::string text = BoxArgument(Town(-100, -100), Town(100, 100));
  OsmReadOptions options;
  options.area = ParseBoxText(text).area.front();
  const OsmReadResult cut = ReadOsmExtract(source, options);
  ASSERT_FALSE(cut.failure) << cut.failure.message;
  const OsmModel osmium = OsmiumExtract({"-b", text}, "edge.osm.pbf", source);
  ExpectSameKept(KeptOf(cut.model), KeptOf(osmium));
  EXPECT_EQ(HousesOf(cut.model), HousesOf(osmium));
  const std::set<std::pair<std::string, std::string>> houses = {
      {"Edge St", "2"}, {"Edge St", "4"}, {"Edge St", "6"}, {"Edge St", "8"}, {"Edge St", "10"}, {"Edge St", "9"}};
  EXPECT_EQ(HousesOf(cut.model), houses);
  std::set<std::string> pois;
  for (const Poi& poi : cut.model.pois) pois.insert(poi.name);
  EXPECT_EQ(pois, (std::set<std::string>{"Edge Cafe", "Lake Pub"}));
  ASSERT_EQ(cut.model.places.size(), 1u);
  EXPECT_EQ(cut.model.places[0].name, "Outer End");
}

TEST_F(ExtractAreaCut, AnAreaWithoutStreetsSaysSo) {
  OsmReadOptions options;
  options.area = ParseBoxText("10,40,10.1,40.1").area.front();
  const OsmReadResult cut = ReadOsmExtract(xml_, options);
  EXPECT_EQ(cut.failure.error, OsmReadError::kNoStreets);
  EXPECT_NE(cut.failure.message.find("no streets in the area"), std::string::npos) << cut.failure.message;
}

}  // namespace extract_area_test
}  // namespace ostrel::desktop
