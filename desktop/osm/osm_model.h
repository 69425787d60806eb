// The map builder's in-memory model of an OpenStreetMap extract, shaped for
// the map set's schema (docs/demo_map_set.md, docs/map_builder.md): streets
// cut into segments between crossings with their names in the stored
// composite form and their house-number ranges, points of interest in the
// categories GOTO lists, places, postcodes, areas with their holes, rivers
// and railways.
//
// Every text of the model is in the map's code page (Windows-1252), already
// converted (code_page_names.h); positions are WGS 84 degrees. The model
// keeps OSM ids so that a reader of the same extract can be compared with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::desktop {

struct LonLat {
  double lon = 0;
  double lat = 0;
  bool operator==(const LonLat&) const = default;
};

struct LonLatBox {
  LonLat southWest{180, 90};
  LonLat northEast{-180, -90};
  bool IsEmpty() const { return southWest.lon > northEast.lon || southWest.lat > northEast.lat; }
  void Extend(LonLat p);
  bool Contains(LonLat p) const;
  bool operator==(const LonLatBox&) const = default;
};

// The road classes the builder tells apart; the map set's street table has
// three categories of them (StreetCategoryOf), and the base map takes the
// motorways, trunk and primary roads.
enum class RoadClass : uint8_t {
  kMotorway,   // motorway, motorway_link
  kTrunk,      // trunk, trunk_link
  kPrimary,    // primary, primary_link
  kSecondary,  // secondary, tertiary and their links
  kStreet,     // residential, unclassified, living_street, service, road
  kFootpath,   // footway, path, pedestrian, cycleway, steps, track, bridleway
};

// The street table's categories: 1 main roads, 2 streets, 3 footpaths.
enum class StreetCategory : uint8_t { kMainRoad = 1, kStreet = 2, kFootpath = 3 };
constexpr StreetCategory StreetCategoryOf(RoadClass roadClass) {
  switch (roadClass) {
    case RoadClass::kMotorway:
    case RoadClass::kTrunk:
    case RoadClass::kPrimary:
    case RoadClass::kSecondary: return StreetCategory::kMainRoad;
    case RoadClass::kStreet: return StreetCategory::kStreet;
    case RoadClass::kFootpath: return StreetCategory::kFootpath;
  }
  return StreetCategory::kStreet;
}
constexpr bool IsBaseMapRoad(RoadClass roadClass) {
  return roadClass == RoadClass::kMotorway || roadClass == RoadClass::kTrunk || roadClass == RoadClass::kPrimary;
}

// A street name in the stored composite form's parts: the base, and the
// type ("St"), prefix ("N") and suffix ("E") words when the name has them,
// each spelled as in the word lists.
struct StreetName {
  std::string base;
  std::string type;
  std::string prefix;
  std::string suffix;
  // base, then 0x09 type, 0x10 prefix, 0x11 suffix, each only when present.
  std::string Composite() const;
  // As the program shows it: "N Main St E".
  std::string Display() const;
  bool IsEmpty() const { return base.empty(); }
  bool operator==(const StreetName&) const = default;
};

// The longest composite name (and any other name) the name tables take: a
// plain table reads and searches a name as at most 41 characters.
inline constexpr size_t kMaxNameLength = 41;
// The most nodes a way may have (the OSM database's own limit): a longer
// way is damaged data.
inline constexpr size_t kMaxWayNodes = 2000;

// The word lists of the street table, made from the extract's names: only
// words that some name of the extract uses, in a fixed order.
struct StreetWordLists {
  std::vector<std::string> types;     // "St", "Ave", "Rd", "Ln", ...
  std::vector<std::string> prefixes;  // "N", "S", "E", "W", ...
  std::vector<std::string> suffixes;  // the same direction words
  bool operator==(const StreetWordLists&) const = default;
};

enum class Parity : uint8_t { kEven, kOdd, kMixed, kUndefined };

// One house on a side of a segment: its number as written ("12A", "3-1"),
// the number's leading digits (12, 3) and where it stands along the
// segment (0 at the first point, 1 at the last).
struct HouseOnSegment {
  std::string text;
  uint32_t number = 0;
  double fraction = 0;
  LonLat at;
  bool interpolated = false;  // made from an interpolation way
  bool operator==(const HouseOnSegment&) const = default;
};

// The house numbers of one side of a segment: the range from the number
// nearest the first point to the one nearest the last, with its parity;
// kUndefined with no houses.
struct SideRange {
  Parity parity = Parity::kUndefined;
  uint32_t first = 0;
  uint32_t last = 0;
  std::vector<HouseOnSegment> houses;  // by fraction
  bool operator==(const SideRange&) const = default;
};

// A piece of a street between two crossings (or a crossing and an end):
// one line object and one street record of the map. The left side is the
// first side of the street table.
struct StreetSegment {
  int64_t wayId = 0;  // the OSM way it was cut from
  std::vector<LonLat> points;
  SideRange left;
  SideRange right;
  bool operator==(const StreetSegment&) const = default;
};

// All ways of one name and road class; an unnamed street has an empty name.
struct Street {
  StreetName name;
  std::string osmName;  // the name as converted, before the split
  RoadClass roadClass = RoadClass::kStreet;
  std::string postcode;  // the most common postcode of its houses
  std::string country;   // the most common addr:country of its houses (may be empty)
  std::vector<StreetSegment> segments;
  bool operator==(const Street&) const = default;
};

// A house number read from a node, a building or an interpolation way.
struct AddressPoint {
  std::string street;  // addr:street, converted
  std::string number;  // addr:housenumber as written
  std::string postcode;
  std::string city;
  std::string country;  // addr:country as written (may be empty)
  LonLat at;
  bool interpolated = false;
  bool assigned = false;  // placed on a segment of its street
  bool operator==(const AddressPoint&) const = default;
};

// The point-of-interest categories of the detail map's POI table, in the
// order of its ranges (the range number is the value + 1).
enum class PoiCategory : uint8_t {
  kFood,       // restaurant, fast food, cafe, pub, bar
  kFuel,       // fuel
  kLodging,    // hotel, motel, guest house, hostel, camp site
  kSights,     // museum, attraction, viewpoint, gallery, historic
  kHealth,     // pharmacy, hospital, clinic, doctors, dentist
  kCash,       // ATM, bank
  kTransport,  // station, bus station, ferry terminal
  kShops,      // any shop
};
inline constexpr int kPoiCategoryCount = 8;
// The category's name as GOTO lists it ("Restaurant", "Fuel", ...): a
// program text's English where one names the kind.
const char* PoiCategoryName(PoiCategory category);

struct Poi {
  PoiCategory category = PoiCategory::kFood;
  std::string name;
  std::string kind;  // the tag value that put it in its category
  LonLat at;
  int64_t osmId = 0;
  bool operator==(const Poi&) const = default;
};

enum class PlaceKind : uint8_t { kCity, kTown, kVillage, kHamlet, kSuburb, kNeighbourhood };

struct Place {
  PlaceKind kind = PlaceKind::kVillage;
  std::string name;
  LonLat at;
  uint32_t population = 0;
  bool operator==(const Place&) const = default;
};

// A postcode of the extract's addresses: where its houses stand (their
// mean) and how many there are.
struct Postcode {
  std::string code;
  std::string city;  // the most common addr:city with it
  LonLat centre;
  uint32_t houses = 0;
  bool operator==(const Postcode&) const = default;
};

enum class AreaKind : uint8_t { kWater, kForest, kFarmland, kBuiltUp, kPark, kAirfield, kBuilding };

// A closed ring; the first point is repeated at the end.
using Ring = std::vector<LonLat>;

// One polygon of an area: an outer ring and its holes (a lake's islands).
struct Polygon {
  Ring outer;
  std::vector<Ring> inners;
  bool operator==(const Polygon&) const = default;
};

struct Area {
  AreaKind kind = AreaKind::kWater;
  std::string name;
  int64_t osmId = 0;       // the way's or the relation's id
  bool fromRelation = false;
  std::vector<Polygon> polygons;
  bool operator==(const Area&) const = default;
};

enum class LineKind : uint8_t { kRiver, kStream, kCanal, kRailway };

struct Line {
  LineKind kind = LineKind::kRiver;
  std::string name;
  int64_t wayId = 0;
  std::vector<LonLat> points;
  bool operator==(const Line&) const = default;
};

// What the read changed or left out, for the builder's summary.
struct ReadCounts {
  uint32_t renamedNames = 0;       // names put into the code page otherwise
  uint32_t lossyNames = 0;         // of those, names with characters lost ('?')
  uint32_t unassignedAddresses = 0;  // no segment of their street near them
  uint32_t unnamedPois = 0;        // left out
  uint32_t incompleteRelations = 0;  // members outside the extract: left out
  bool operator==(const ReadCounts&) const = default;
};

// A problem with one object that the read stepped over (only when told to;
// otherwise it stops there, see osm_extract_reader.h).
struct SkippedObject {
  int error = 0;  // an OsmReadError
  std::string message;
  bool operator==(const SkippedObject&) const = default;
};

struct OsmModel {
  LonLatBox bounds;  // the extract's box (its header's, else its data's)
  StreetWordLists words;
  std::vector<Street> streets;
  std::vector<AddressPoint> addresses;
  std::vector<Poi> pois;
  std::vector<Place> places;
  std::vector<Postcode> postcodes;
  std::vector<Area> areas;
  std::vector<Line> lines;
  ReadCounts counts;
  std::vector<SkippedObject> skipped;
  // The names longer than the tables take, each shortened at a word: what
  // it was and what it became, in UTF-8 (read as the extract wrote it).
  std::vector<std::string> shortened;
  bool operator==(const OsmModel&) const = default;
};

}  // namespace ostrel::desktop
