// A small OpenStreetMap town for the map builder's tests, written as OSM XML
// text from the test's own description (no reader of ours involved):
// Riverton at 46.5 N, 14.5 E. Positions are metres east and north of the
// centre (TownToLonLat).
//
// Streets: seven north-south lines (Birch, Oak, Cedar, Main, Elm,
// Pine, Ash) at x = -600 .. 600 (every 200 m) and
// seven east-west lines at y = -600 .. 600, each from -700 to 700 and cut at
// the centre line into two named ways (north-south: "N Birch St" and
// "S Birch St" ...; east-west: "E Mill Rd" and "W Mill Rd" ...): 28 named
// streets sharing their crossing nodes. Main (x = 0) is primary, Station Rd
// (y = 0) secondary, the rest residential; a footpath "Park Path" in the
// park, an unnamed motorway at y = 900, "Čopova ulica" (accented, not in
// the code page), "Zürich Ln" (in it) and "Улица Мира" with name:en "Peace
// St" (running west from x = -700 to -900 at y = -100; its house 1 stands
// north of it, at x = -800, addressed by the Cyrillic name).
// Houses: on N Oak St (x = -400, running north) from y = 20 to 180 every
// 20 m: even 2 .. 18 on the east side (its right), odd 1 .. 17 on the west
// (its left); a building numbered "12A" east of N Elm St (x = 200) at y = 310; an interpolation
// way (even) on E Mill Rd (y = 400, running east) from 2 at x = 50 to 16 at
// x = 190, 20 m north of it.
// POIs: one per category and a Cyrillic cafe with name:en, "Café Zürich",
// an unnamed ATM. Places: the town Riverton, the village "Αθήνα" and the
// hamlet "北村" (neither with name:en). Green River (y = -900), North Railway (y = 800), Lake Clear (a
// multipolygon with an island), Central Park, Town Forest, farmland east
// of the town, the town's built-up area, Riverton Airfield, and "Far Wood",
// a multipolygon whose member way the extract lacks.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {

struct TownLonLat {
  double lon = 0;
  double lat = 0;
};
TownLonLat TownToLonLat(double x, double y);
// The metres east and north of the centre of a place anywhere (its
// longitude and latitude), for a node placed there: TownToLonLat's inverse.
struct TownMetres {
  double x = 0;
  double y = 0;
};
TownMetres TownMetresOf(double lon, double lat);

// OSM XML text of nodes, ways and relations added in any order.
class OsmXmlText {
 public:
  using Tags = std::vector<std::pair<std::string, std::string>>;
  int64_t Node(double x, double y, const Tags& tags = {});
  int64_t Way(const std::vector<int64_t>& nodes, const Tags& tags);
  // members: (way id, role)
  int64_t Relation(const std::vector<std::pair<int64_t, std::string>>& members, const Tags& tags);
  // A closed way around the rectangle, counter-clockwise.
  int64_t Rectangle(double x0, double y0, double x1, double y1, const Tags& tags);
  // The whole file; bounds box in metres when given.
  std::string Text(bool withBounds = true) const;

 private:
  std::string nodes_, ways_, relations_;
  int64_t nextNode_ = 1, nextWay_ = 1, nextRelation_ = 1;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// The town's XML.
std::string RivertonXml();

// Small extracts with one fault each, for the tables of bad input: no
// street (a place and a river); a street whose name is longer than the
// name tables take (way 1); a multipolygon whose only ring does not close
// (relation 1, beside a street).
std::string NoStreetsXml();
std::string LongStreetNameXml();
std::string OpenMultipolygonXml();

}  // namespace ostrel::testing
