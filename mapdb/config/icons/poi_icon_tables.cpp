/*
 * Turns a configuration value that pairs POI categories with icon names into one map's arrays,
 * indexed directly by category. Each name goes through a binary search in a constant table to an
 * icon number, stored with a rank taken from the pair's place in the value. The map is cleared
 * before the pairs are stored, because a filled slot refuses later icons and old content would
 * block the new.
 */
#include "mapdb/config/icons/poi_icon_tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "mapdb/config/reader/config_tokenizer.h"

namespace ostrel {
namespace {

struct IconName {
  std::string_view name;
  uint8_t icon;
};

// Sorted by name (byte order) for the binary search.
constexpr IconName kIconNames[] = {
    {"AERIAL", 3},          {"AIRPORTS", 4},       {"AMUSEMENT", 5},      {"ARCH", 45},
    {"AREA", 46},           {"ARROYO", 47},        {"ATM", 6},            {"AUTO_REPAIR", 7},
    {"BAR", 48},            {"BASIN", 49},         {"BEACH", 50},         {"BENCH", 51},
    {"BEND", 52},           {"BOATING", 8},        {"BOX", 1},            {"BRIDGE", 53},
    {"BUS_STATION", 43},    {"CAMPS", 9},          {"CAPE", 54},          {"CLIFF", 55},
    {"CRATER", 56},         {"CROSS", 57},         {"DEFAULT", 0},        {"EXIT", 10},
    {"FALLS", 58},          {"FERRY_TERM", 44},    {"FIRST_AID", 11},     {"FIXED_NAV_AID", 12},
    {"FLAT", 59},           {"FLOAT_BUOY", 13},    {"FOREST", 60},        {"FUEL", 14},
    {"GAP", 61},            {"GARDENS", 15},       {"GEYSER", 62},        {"GLACIER", 63},
    {"GOLF_COURSES", 16},   {"GUT", 64},           {"HARBOR", 65},        {"HOTEL", 17},
    {"HOUSE", 2},           {"HUNT_FISH", 18},     {"ISTHMUS", 66},       {"LARGE_CITIES", 19},
    {"LAVA", 67},           {"LEVEE", 68},         {"LIGHT_HOUSE", 20},   {"LOCALE", 69},
    {"MAJOR_CITIES", 21},   {"MARINA", 22},        {"MEDIUM_CITIES", 23}, {"MINE", 70},
    {"MUSEUM", 24},         {"OBSTRUCTION", 25},   {"OILFIELD", 71},      {"PARKS", 26},
    {"PILLAR", 72},         {"PLUS", 73},          {"RANGE", 74},         {"RAPIDS", 75},
    {"RESERVE", 76},        {"RESORT", 27},        {"RESTUARANTS", 28},   {"RIDGE", 77},
    {"ROCKS", 29},          {"RV_SERVICES", 31},   {"SCUBA", 30},         {"SHOOTING", 32},
    {"SIGHT_SEEING", 33},   {"SLOPE", 78},         {"SMALL_CITIES", 34},  {"SOUNDINGS", 35},
    {"SPORTS_ARENA", 36},   {"SPRING", 79},        {"SUMMIT", 80},        {"SWAMP", 81},
    {"TOURIST", 37},        {"TOWER", 82},         {"TRAIN_STATION", 42}, {"TRUCK_SERVICES", 38},
    {"TUNNEL", 83},         {"VALLEY", 84},        {"WELL", 85},          {"WINERIES", 39},
    {"WOODS", 86},          {"WRECK", 40},         {"ZOOS", 41},
};
// Only the number of names is checked here, not their order: a name added out of byte order can be
// missed by the search and then gets icon 0.
static_assert(std::size(kIconNames) == 87);

constexpr size_t kIconNameLimit = 31;

}  // namespace

void PoiIconMap::Clear() {
  std::memset(Icons, kEmptyPoiSlot, sizeof Icons);
  std::memset(Ranks, 0, sizeof Ranks);
}

void PoiIconMap::Set(uint32_t category, uint32_t icon, uint8_t rank) {
  if (category >= kPoiCategoryCount || icon >= kPoiIconCount) return;
  // Icon 203 fills a slot too, so a category first listed with an empty name stays without an icon
  // even if a later pair names one.
  if (Icons[category] != kEmptyPoiSlot) return;
  Icons[category] = uint8_t(icon);
  Ranks[category] = rank;
}

uint8_t IconIndexForName(std::string_view name) {
  if (name.empty()) return kNoPoiIcon;
  const IconName* end = std::end(kIconNames);
  const IconName* hit = std::lower_bound(std::begin(kIconNames), end, name,
                                         [](const IconName& entry, std::string_view key) { return entry.name < key; });
  // The search stops at the first name not below the key, so equality still has to be tested:
  // HOUSES stops at HUNT_FISH and gives 0.
  return hit != end && hit->name == name ? hit->icon : 0;
}

void ParsePoiCategoryIcons(PoiIconTables& tables, uint32_t ordinal, const char* text, size_t size) {
  if (ordinal >= tables.Count || tables.Maps == nullptr || text == nullptr) return;
  PoiIconMap& map = tables.Maps[ordinal];
  map.Clear();
  // The copy ends at the first NUL or after size characters, so the tokenizer gets terminated text
  // even when the caller's is not.
  std::string value(text, strnlen(text, size));
  ConfigTokenizer tokens(value.data());
  int32_t count = std::clamp(tokens.NextInt(), 0, int32_t(kPoiCategoryCount));
  for (int32_t k = 0; k < count; ++k) {
    tokens.SkipBlanks();
    if (tokens.AtEnd()) break;  // a short value adds no empty pairs
    int32_t category = tokens.NextInt();
    char name[kIconNameLimit + 1];
    tokens.NextWord(name, sizeof name);
    // The first pair 255, each next one less, the 255th and later 1.
    const uint8_t rank = uint8_t(255 - std::min(k, int32_t{254}));
    // Skipped pairs still use up a rank. With the pairs 5 HOTEL, 5 BAR, 9 FUEL, category 5 keeps
    // icon 17 at rank 255, BAR is ignored, and category 9 gets icon 14 at rank 253.
    if (category >= 0 && category < kPoiCategoryCount) map.Set(uint32_t(category), IconIndexForName(name), rank);
  }
}

}  // namespace ostrel
