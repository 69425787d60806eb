/*
 * Builds OSM XML extracts as strings, from positions given in metres around a fixed centre. Adding
 * a node, way or relation appends its XML to one of three buffers and returns the new id, which
 * later calls pass on as a reference, so nodes are added before their ways and ways before their
 * relations. Node also widens a running box in metres, and Text joins the buffers and turns that
 * box into the bounds element. The functions at the end each fill a builder of their own and
 * return its text, so ids and positions depend just on the calls inside each one.
 */
#include "tests/desktop/osm/osm_town_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrel::testing {

namespace {

// The centre's latitude also fixes the length of a degree of longitude for the whole town: 111132
// * cos(46.5°) is about 76498 m.
constexpr double kTownLon = 14.5, kTownLat = 46.5;
constexpr double kMetresPerDegreeLat = 111132.0;

// Works byte by byte, so the UTF-8 bytes of names such as "Čopova ulica" pass through unchanged.
// An apostrophe needs no escape because TagLines puts the values in double quotes.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string TagLines(const OsmXmlText::Tags& tags) {
  std::string out;
  for (const auto& [k, v] : tags) out += "    <tag k=\"" + Escaped(k) + "\" v=\"" + Escaped(v) + "\"/>\n";
  return out;
}

}  // namespace

// Uses the cosine of the centre's latitude rather than the point's own, which keeps the mapping
// linear and lets TownMetresOf undo it up to rounding. For example x = 600 gives 14.5 + 600 /
// 76498, about 14.50784.
TownLonLat TownToLonLat(double x, double y) {
  return {kTownLon + x / (kMetresPerDegreeLat * std::cos(kTownLat * 3.141592653589793 / 180)),
          kTownLat + y / kMetresPerDegreeLat};
}

TownMetres TownMetresOf(double lon, double lat) {
  return {(lon - kTownLon) * kMetresPerDegreeLat * std::cos(kTownLat * 3.141592653589793 / 180),
          (lat - kTownLat) * kMetresPerDegreeLat};
}

int64_t OsmXmlText::Node(double x, double y, const Tags& tags) {
  const TownLonLat p = TownToLonLat(x, y);
  // The box starts at 0 on all four sides, so it takes in the centre even when no node lies there.
  minX_ = std::min(minX_, x);
  minY_ = std::min(minY_, y);
  maxX_ = std::max(maxX_, x);
  maxY_ = std::max(maxY_, y);
  char head[160];
  // Seven decimals of a degree are about 1 cm in latitude, far finer than the metre positions used
  // here.
  std::snprintf(head, sizeof head, "  <node id=\"%lld\" version=\"1\" lat=\"%.7f\" lon=\"%.7f\"",
                static_cast<long long>(nextNode_), p.lat, p.lon);
  nodes_ += head;
  // A node without tags closes itself; one with tags needs the open form to hold its tag lines.
  nodes_ += tags.empty() ? "/>\n" : ">\n" + TagLines(tags) + "  </node>\n";
  return nextNode_++;
}

// The references are written in the order given, which sets the way's direction, and are not
// checked against the nodes added. Nodes, ways and relations count their ids separately, so node
// 1, way 1 and relation 1 can stand in one text.
int64_t OsmXmlText::Way(const std::vector<int64_t>& nodes, const Tags& tags) {
  ways_ += "  <way id=\"" + std::to_string(nextWay_) + "\" version=\"1\">\n";
  for (int64_t n : nodes) ways_ += "    <nd ref=\"" + std::to_string(n) + "\"/>\n";
  ways_ += TagLines(tags) + "  </way>\n";
  return nextWay_++;
}

// Member ids are not checked either, which is what lets RivertonXml refer to a way it does not
// add.
int64_t OsmXmlText::Relation(const std::vector<std::pair<int64_t, std::string>>& members, const Tags& tags) {
  relations_ += "  <relation id=\"" + std::to_string(nextRelation_) + "\" version=\"1\">\n";
  for (const auto& [way, role] : members)
    relations_ += "    <member type=\"way\" ref=\"" + std::to_string(way) + "\" role=\"" + role + "\"/>\n";
  relations_ += TagLines(tags) + "  </relation>\n";
  return nextRelation_++;
}

int64_t OsmXmlText::Rectangle(double x0, double y0, double x1, double y1, const Tags& tags) {
  // Counter-clockwise holds for x0 < x1 and y0 < y1. The declarators run in order, so the corners
  // get consecutive ids.
  const int64_t a = Node(x0, y0), b = Node(x1, y0), c = Node(x1, y1), d = Node(x0, y1);
  // The first corner's id comes again at the end: the ring closes by a shared node, not by an
  // equal position.
  return Way({a, b, c, d, a}, tags);
}

std::string OsmXmlText::Text(bool withBounds) const {
  std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"ostrel tests\">\n";
  if (withBounds) {
    // A margin of 100 m on each side. Riverton's nodes span x = -1000 to 1000 and y = -950 to
    // 1200, so its bounds run from -1100 to 1100 and from -1050 to 1300.
    const TownLonLat sw = TownToLonLat(minX_ - 100, minY_ - 100), ne = TownToLonLat(maxX_ + 100, maxY_ + 100);
    char bounds[200];
    std::snprintf(bounds, sizeof bounds, "  <bounds minlat=\"%.7f\" minlon=\"%.7f\" maxlat=\"%.7f\" maxlon=\"%.7f\"/>\n",
                  sw.lat, sw.lon, ne.lat, ne.lon);
    text += bounds;
  }
  // Nodes, then ways, then relations, whatever the order of the calls that added them.
  return text + nodes_ + ways_ + relations_ + "</osm>\n";
}

std::string RivertonXml() {
  OsmXmlText osm;
  // The crossings' nodes: grid[i][j] at x = -600 + 200 i, y = -600 + 200 j.
  int64_t grid[7][7];
  // The first 49 ids go to the crossings, grid[i][j] being 7 i + j + 1; the town's centre,
  // grid[3][3], is node 25.
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) grid[i][j] = osm.Node(-600 + 200 * i, -600 + 200 * j);
  const char* northSouth[7] = {"Birch", "Oak", "Cedar", "Main", "Elm", "Pine", "Ash"};
  const char* eastWest[7][2] = {{"River", "Rd"},  {"Church", "Ln"}, {"Park", "Ave"}, {"Station", "Rd"},
                                {"School", "Ln"}, {"Mill", "Rd"},   {"Market", "Ave"}};
  for (int i = 0; i < 7; ++i) {
    const std::string highway = i == 3 ? "primary" : "residential";
    const std::string base = std::string(northSouth[i]) + (i == 3 ? " Ave" : " St");
    const double x = -600 + 200 * i;
    // South half from the edge to the centre line, north half from there on.
    std::vector<int64_t> south = {osm.Node(x, -700)}, north;
    // Index 3 goes into both halves, so they meet in the centre line's node. Both run north, which
    // makes east their right side.
    for (int j = 0; j <= 3; ++j) south.push_back(grid[i][j]);
    for (int j = 3; j < 7; ++j) north.push_back(grid[i][j]);
    north.push_back(osm.Node(x, 700));
    osm.Way(south, {{"highway", highway}, {"name", "S " + base}});
    osm.Way(north, {{"highway", highway}, {"name", "N " + base}});
  }
  for (int j = 0; j < 7; ++j) {
    const std::string highway = j == 3 ? "secondary" : "residential";
    const std::string base = std::string(eastWest[j][0]) + " " + eastWest[j][1];
    const double y = -600 + 200 * j;
    std::vector<int64_t> west = {osm.Node(-700, y)}, east;
    // As above, the crossing with Main belongs to both halves, and both run east.
    for (int i = 0; i <= 3; ++i) west.push_back(grid[i][j]);
    for (int i = 3; i < 7; ++i) east.push_back(grid[i][j]);
    east.push_back(osm.Node(700, y));
    osm.Way(west, {{"highway", highway}, {"name", "W " + base}});
    osm.Way(east, {{"highway", highway}, {"name", "E " + base}});
  }
  osm.Way({osm.Node(-900, 900), osm.Node(0, 950), osm.Node(900, 900)}, {{"highway", "motorway"}, {"ref", "A1"}});
  // Branches off at the crossing of Ash and Mill Rd (600, 400) by reusing its node; the next way
  // does so at Ash and Church Ln (600, -400).
  osm.Way({grid[6][5], osm.Node(650, 450), osm.Node(700, 500)}, {{"highway", "residential"}, {"name", "Čopova ulica"}});
  osm.Way({grid[6][1], osm.Node(650, -350), osm.Node(700, -300)}, {{"highway", "residential"}, {"name", "Zürich Ln"}});
  // The middle point lies where Cedar and Park Ave cross, but is a node of its own, so the path
  // shares no node id with the streets.
  osm.Way({osm.Node(-280, -280), osm.Node(-200, -200), osm.Node(-120, -120)}, {{"highway", "footway"}, {"name", "Park Path"}});
  osm.Way({osm.Node(-700, -100), osm.Node(-900, -100)}, {{"highway", "residential"}, {"name", "Улица Мира"}, {"name:en", "Peace St"}});
  osm.Node(-800, -85, {{"addr:housenumber", "1"}, {"addr:street", "Улица Мира"}});

  // Houses on N Oak St (x = -400): even east, odd west.
  for (int k = 1; k <= 9; ++k) {
    // With y from 20 to 180 the houses all stand beside the street's first block, between the
    // crossings at y = 0 and y = 200.
    const double y = 20.0 * k;
    osm.Node(-385, y, {{"addr:housenumber", std::to_string(2 * k)}, {"addr:street", "N Oak St"}, {"addr:postcode", "1000"},
                       {"addr:city", "Riverton"}});
    osm.Node(-415, y, {{"addr:housenumber", std::to_string(2 * k - 1)}, {"addr:street", "N Oak St"},
                       {"addr:postcode", "1000"}, {"addr:city", "Riverton"}});
  }
  // The address is on the building's way and its corner nodes carry no tags, so the house has no
  // single point of its own; the outline's middle is (225, 310).
  osm.Rectangle(215, 300, 235, 320, {{"building", "house"}, {"addr:housenumber", "12A"}, {"addr:street", "N Elm St"},
                                       {"addr:postcode", "1000"}});
  // The end nodes carry the numbers and the way the rule. Even numbers from 2 to 16 make eight
  // houses over 140 m, one every 20 m: 4 would stand at x = 70.
  const int64_t from = osm.Node(50, 420, {{"addr:housenumber", "2"}, {"addr:street", "E Mill Rd"}, {"addr:postcode", "2000"}});
  const int64_t to = osm.Node(190, 420, {{"addr:housenumber", "16"}, {"addr:street", "E Mill Rd"}, {"addr:postcode", "2000"}});
  osm.Way({from, to}, {{"addr:interpolation", "even"}});

  osm.Node(-300, 300, {{"amenity", "restaurant"}, {"name", "Кафе Пушкин"}, {"name:en", "Cafe Pushkin"}});
  osm.Node(-100, 100, {{"amenity", "cafe"}, {"name", "Café Zürich"}});
  osm.Node(300, 100, {{"amenity", "fuel"}, {"name", "Riverton Fuel"}});
  osm.Node(100, -100, {{"tourism", "hotel"}, {"name", "Hotel Riverton"}});
  osm.Node(100, 300, {{"tourism", "museum"}, {"name", "Mill Museum"}});
  osm.Node(-300, -500, {{"amenity", "pharmacy"}, {"name", "Central Pharmacy"}});
  osm.Node(20, 20, {{"amenity", "atm"}, {"name", "ATM Square"}});
  osm.Node(500, 500, {{"amenity", "atm"}});
  osm.Node(0, 810, {{"railway", "station"}, {"name", "Riverton Station"}});
  osm.Node(300, -300, {{"shop", "bakery"}, {"name", "Corner Bakery"}});
  osm.Node(0, 0, {{"place", "town"}, {"name", "Riverton"}, {"population", "4200"}});
  osm.Node(-1000, 1000, {{"place", "village"}, {"name", "Αθήνα"}});
  osm.Node(1000, 1000, {{"place", "hamlet"}, {"name", "北村"}});

  osm.Way({osm.Node(-1000, -900), osm.Node(0, -950), osm.Node(1000, -900)}, {{"waterway", "river"}, {"name", "Green River"}});
  osm.Way({osm.Node(-1000, 800), osm.Node(1000, 800)}, {{"railway", "rail"}, {"name", "North Railway"}});
  // The rings carry no tags; the relation has them, and the roles tell the lake's outline from its
  // island.
  const int64_t lakeOuter = osm.Rectangle(400, -800, 800, -650, {});
  const int64_t lakeIsland = osm.Rectangle(550, -760, 650, -700, {});
  osm.Relation({{lakeOuter, "outer"}, {lakeIsland, "inner"}}, {{"type", "multipolygon"}, {"natural", "water"}, {"name", "Lake Clear"}});
  // A wood whose way lies outside the extract, as at an extract's edge.
  osm.Relation({{999999, "outer"}}, {{"type", "multipolygon"}, {"natural", "wood"}, {"name", "Far Wood"}});
  osm.Rectangle(-300, -300, -100, -100, {{"leisure", "park"}, {"name", "Central Park"}});
  osm.Rectangle(-1000, -600, -800, 600, {{"landuse", "forest"}, {"name", "Town Forest"}});
  osm.Rectangle(800, -600, 1000, 600, {{"landuse", "farmland"}});
  // The streets' outer ends, at 700 m from the centre lines, lie on this outline.
  osm.Rectangle(-700, -700, 700, 700, {{"landuse", "residential"}, {"name", "Riverton"}});
  osm.Rectangle(-1000, 1100, 1000, 1200, {{"aeroway", "aerodrome"}, {"name", "Riverton Airfield"}});
  return osm.Text();
}

std::string NoStreetsXml() {
  OsmXmlText osm;
  osm.Node(0, 0, {{"place", "town"}, {"name", "Nowhere"}});
  // The river starts at the place's position but with a node of its own.
  osm.Way({osm.Node(0, 0), osm.Node(10, 0)}, {{"waterway", "river"}, {"name", "Lonely River"}});
  return osm.Text();
}

std::string LongStreetNameXml() {
  OsmXmlText osm;
  // The name has 50 characters; the street names test uses the same one and expects its base cut
  // after "Nobody".
  osm.Way({osm.Node(0, 0), osm.Node(100, 0)},
          {{"highway", "residential"}, {"name", "The Very Long Name Of A Street Nobody Can Store St"}});
  return osm.Text();
}

std::string OpenMultipolygonXml() {
  OsmXmlText osm;
  osm.Way({osm.Node(0, 0), osm.Node(100, 0)}, {{"highway", "residential"}, {"name", "Shore St"}});
  const int64_t a = osm.Node(0, 50), b = osm.Node(50, 50), c = osm.Node(50, 100), d = osm.Node(0, 100);
  // Ends at d without coming back to a, unlike the ring Rectangle makes. It is way 2, the street
  // being way 1.
  const int64_t open = osm.Way({a, b, c, d}, {});
  osm.Relation({{open, "outer"}}, {{"type", "multipolygon"}, {"natural", "water"}, {"name", "Open Pond"}});
  return osm.Text();
}

}  // namespace ostrel::testing
