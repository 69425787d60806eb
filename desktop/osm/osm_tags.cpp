/*
 * Decides from an object's OSM tags which road class, point of interest, place, area or line it
 * becomes, or that it becomes none. Each classifier looks up its keys and compares the values with
 * fixed lists, and where several rows could match, the first one wins. Areas keep their rows in
 * one table that both the classifier and the assembler's filter read, so a row added there reaches
 * both.
 */
#include "desktop/osm/osm_tags.h"

#include <cstring>
#include <vector>
#include <string_view>
#include <utility>

namespace ostrel::desktop {

namespace {

// Accepts null, so a caller can pass the result of a key lookup straight in. The match is on the
// whole value and is case-sensitive.
bool ValueIn(const char* value, std::vector<std::string_view> values) {
  if (!value) return false;
  for (std::string_view v : values)
    if (v == value) return true;
  return false;
}

// (key, values) rows: the first row whose key has one of the values.
struct TagRow {
  const char* key;
  std::vector<std::string_view> values;  // empty: any value
};

// The pointer returned leads into the tag list's own memory and lives no longer than that list;
// PoiKindOf copies the text into a string.
const char* MatchRow(const osmium::TagList& tags, const TagRow& row) {
  const char* value = tags.get_value_by_key(row.key);
  // An empty value and "no" count as untagged, so building=no makes no area although the building
  // row takes any value.
  if (!value || !*value || std::strcmp(value, "no") == 0) return nullptr;
  if (row.values.empty() || ValueIn(value, row.values)) return value;
  return nullptr;
}

}  // namespace

std::optional<RoadClass> RoadClassOf(const osmium::TagList& tags) {
  const char* highway = tags.get_value_by_key("highway");
  // With area=yes the way outlines a surface, such as a square, and is not a line to travel along.
  if (!highway || tags.has_tag("area", "yes")) return std::nullopt;
  static const std::pair<RoadClass, std::vector<std::string_view>> kRoads[] = {
      {RoadClass::kMotorway, {"motorway", "motorway_link"}},
      {RoadClass::kTrunk, {"trunk", "trunk_link"}},
      {RoadClass::kPrimary, {"primary", "primary_link"}},
      {RoadClass::kSecondary, {"secondary", "secondary_link", "tertiary", "tertiary_link"}},
      {RoadClass::kStreet, {"residential", "unclassified", "living_street", "service", "road"}},
      {RoadClass::kFootpath, {"footway", "path", "pedestrian", "cycleway", "steps", "track", "bridleway"}},
  };
  for (const auto& [roadClass, values] : kRoads)
    if (ValueIn(highway, values)) return roadClass;
  return std::nullopt;
}

std::optional<PoiKind> PoiKindOf(const osmium::TagList& tags) {
  struct PoiRow {
    PoiCategory category;
    TagRow row;
  };
  // Row order settles objects with several tags: amenity=restaurant with tourism=hotel is kFood,
  // and tourism=museum with historic=castle gets the kind "museum". The shop row comes last, so it
  // counts only when no other row matches.
  static const PoiRow kPois[] = {
      {PoiCategory::kFood, {"amenity", {"restaurant", "fast_food", "cafe", "pub", "bar", "food_court", "biergarten"}}},
      {PoiCategory::kFuel, {"amenity", {"fuel"}}},
      {PoiCategory::kLodging, {"tourism", {"hotel", "motel", "guest_house", "hostel", "camp_site", "chalet", "apartment"}}},
      {PoiCategory::kSights, {"tourism", {"museum", "attraction", "viewpoint", "gallery", "artwork", "zoo", "theme_park"}}},
      {PoiCategory::kSights, {"historic", {}}},
      {PoiCategory::kHealth, {"amenity", {"pharmacy", "hospital", "clinic", "doctors", "dentist"}}},
      {PoiCategory::kCash, {"amenity", {"atm", "bank", "bureau_de_change"}}},
      {PoiCategory::kTransport, {"amenity", {"bus_station", "ferry_terminal", "taxi"}}},
      {PoiCategory::kTransport, {"railway", {"station", "halt"}}},
      {PoiCategory::kTransport, {"aeroway", {"terminal"}}},
      {PoiCategory::kShops, {"shop", {}}},
  };
  for (const auto& poi : kPois)
    if (const char* value = MatchRow(tags, poi.row)) return PoiKind{poi.category, value};
  return std::nullopt;
}

std::optional<PlaceKind> PlaceKindOf(const osmium::TagList& tags) {
  static const std::pair<PlaceKind, std::string_view> kPlaces[] = {
      {PlaceKind::kCity, "city"},     {PlaceKind::kTown, "town"},     {PlaceKind::kVillage, "village"},
      {PlaceKind::kHamlet, "hamlet"}, {PlaceKind::kSuburb, "suburb"}, {PlaceKind::kNeighbourhood, "neighbourhood"},
  };
  const char* place = tags.get_value_by_key("place");
  if (!place) return std::nullopt;
  // The string_view makes this a comparison of the text, not of two pointers.
  for (const auto& [kind, value] : kPlaces)
    if (value == place) return kind;
  return std::nullopt;
}

namespace {

struct AreaRow {
  AreaKind kind;
  TagRow row;
};

// Order matters here too: the building row is last, so leisure=park with building=yes is a park.
const AreaRow kAreaRows[] = {
    {AreaKind::kWater, {"natural", {"water"}}},
    {AreaKind::kWater, {"waterway", {"riverbank"}}},
    {AreaKind::kWater, {"landuse", {"reservoir", "basin"}}},
    {AreaKind::kForest, {"landuse", {"forest"}}},
    {AreaKind::kForest, {"natural", {"wood"}}},
    {AreaKind::kFarmland, {"landuse", {"farmland", "farmyard", "meadow", "orchard", "vineyard", "grass"}}},
    {AreaKind::kBuiltUp, {"landuse", {"residential", "commercial", "industrial", "retail"}}},
    {AreaKind::kPark, {"leisure", {"park", "garden", "nature_reserve"}}},
    {AreaKind::kAirfield, {"aeroway", {"aerodrome"}}},
    {AreaKind::kBuilding, {"building", {}}},
};

}  // namespace

std::optional<AreaKind> AreaKindOf(const osmium::TagList& tags) {
  for (const auto& area : kAreaRows)
    if (MatchRow(tags, area.row)) return area.kind;
  return std::nullopt;
}

osmium::TagsFilter AreaTagsFilter() {
  // The false is the answer for tags that no rule matches, so the rules below only add.
  osmium::TagsFilter filter{false};
  for (const auto& area : kAreaRows) {
    if (area.row.values.empty()) {
      // A rule on the key alone also lets building=no through; AreaKindOf is what turns it down,
      // so passing the filter does not yet mean having a kind.
      filter.add_rule(true, osmium::TagMatcher{area.row.key});
      continue;
    }
    for (std::string_view value : area.row.values)
      filter.add_rule(true, osmium::TagMatcher{area.row.key, std::string(value)});
  }
  return filter;
}

std::optional<LineKind> LineKindOf(const osmium::TagList& tags) {
  // The waterway is tested before the railway, so a way tagged with both canal and rail becomes a
  // canal. Other waterway values, such as riverbank, fall through to the railway test.
  const char* waterway = tags.get_value_by_key("waterway");
  if (ValueIn(waterway, {"river"})) return LineKind::kRiver;
  if (ValueIn(waterway, {"stream"})) return LineKind::kStream;
  if (ValueIn(waterway, {"canal"})) return LineKind::kCanal;
  if (ValueIn(tags.get_value_by_key("railway"), {"rail", "light_rail", "narrow_gauge"})) return LineKind::kRailway;
  return std::nullopt;
}

}  // namespace ostrel::desktop
