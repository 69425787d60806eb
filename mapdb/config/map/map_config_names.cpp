/*
 * Turns the colour and style words of the map configuration into numeric codes by searching two
 * constant tables from the top. Names must match exactly, and the first match wins. Both lookups
 * answer 0 for an unknown word instead of reporting an error.
 */
#include "mapdb/config/map/map_config_names.h"

#include <array>
#include <vector>

namespace ostrel {
namespace {

// Shared by both tables. Colour values must fit in 8 bits, because ColorFromName narrows them.
struct NamedValue {
  std::string_view name;
  uint16_t value;
};

constexpr NamedValue kColorNames[] = {
    {"", 3},          {"BLACK", 3},       {"LIGHT_GRAY", 1},   {"DARK_GRAY", 2},  {"BLUE", 4},
    {"GREEN", 5},     {"DARK_BLUE", 6},   {"RED", 7},          {"YELLOW", 8},     {"ORANGE", 9},
    {"CYAN", 10},     {"BROWN", 11},      {"PAIL_YELLOW", 12}, {"PAIL_GREEN", 13}, {"DARK_RED", 14},
    {"MAGENTA", 15},
};

constexpr std::string_view kCustomColor = "CUST_COLOR";

// Style names and codes, grouped by first letter as they are looked up.
constexpr NamedValue kStyleNames[] = {
    {"AIRPORTS", 16}, {"ADMIN_LINE", 26}, {"ANCHOR_AREA", 16}, {"ADMIN_OUTLINE", 15}, {"ARIAL11", 2},
    {"BOX_PATT", 4}, {"BUS_STATION", 23}, {"B11ARIAL", 1},
    {"DASH_FILL", 6}, {"DASH_LINE", 29}, {"DOT_FILL", 18}, {"DOT_LINE", 28}, {"DOUBLE_DASH_LINE", 32},
    {"EUR_HW_LINE", 11}, {"EUR_STREET_LINE", 13}, {"EUR_RR_LINE", 14}, {"EUR_MAJOR_RD_LINE", 12},
    {"EUROPE_SHLD", 3},
    {"FIXED_NAV_AID", 17}, {"FLOAT_BUOY", 18}, {"FERRY_TERM", 24},
    {"HEX_PATT", 5}, {"HORIZ_DASH_FILL", 19}, {"HIGHWAY_LINE", 37}, {"HYDRO_DAM_LINE", 17},
    {"LARGE_CITIES", 13}, {"LIGHT_HOUSE", 19}, {"LIGHTSEC", 29},
    {"MCOMBO_AREA", 1}, {"MCOMBO_LINE", 1}, {"MDEPTH_AREA", 9}, {"MAP_BORDER", 27}, {"MDEPTH_LINE", 20},
    {"MEDIUM_CITIES", 14}, {"MAJOR_CITIES", 12}, {"MARINA", 20}, {"MCOMBO_POINT", 1}, {"MANNOT_POINT", 28},
    {"MSOUNDING_POINT", 27}, {"MDOT_OUTLINE", 10}, {"MSOLID_OUTLINE", 11}, {"MDASH_OUTLINE", 12},
    {"MUNDUL_OUTLINE", 13}, {"MDOT_LINE", 21}, {"MSOLID_LINE", 22}, {"MDASH_LINE", 23},
    {"MSHORT_DASH_LINE", 24}, {"MUNDUL_LINE", 25},
    {"NO_FILL", 8}, {"NOTHING_AREA", 0}, {"NOTHING_LINE", 0}, {"NOTHING_POINT", 0},
    {"OBSTRUCTION", 21}, {"OUTLINE_WHITE_FILL", 14},
    {"RIVER_LINE", 16}, {"RESTRICT_AREA", 17},
    {"SOLID_FILL", 2}, {"SLANT_PATT", 3}, {"SINGLE_LINE", 19}, {"STREAM_LINE", 15}, {"SMALL_CITIES", 15},
    {"SMALL9", 0},
    {"TRAIL_LINE", 9}, {"TRAIN_STATION", 22}, {"THICK_DASH_LINE", 31}, {"THICK_LINE", 30},
    {"THICK_OUTLINE", 20}, {"THINMESH_FILL", 7}, {"TEXT_POINT", 31},
    {"US_INTERSTATE_HW_LINE", 2}, {"US_FEDERAL_HW_LINE", 3}, {"US_STATE_HW_LINE", 4},
    {"US_MAJOR_RD_LINE", 5}, {"US_STREET_LINE", 6}, {"US_RR_LINE", 7}, {"US_UNPAVED_RD_LINE", 8},
    {"US_RAIL_ROAD", 10}, {"US_INTERSTATE_SHLD", 0}, {"US_STATE_SHLD", 1}, {"US_FEDERAL_SHLD", 2},
    {"WATERFALL_LINE", 18},
};

}  // namespace

// Numbered custom colours are computed and all other names looked up.
uint8_t ColorFromName(std::string_view name) {
  if (name.substr(0, kCustomColor.size()) == kCustomColor) {
    std::string_view rest = name.substr(kCustomColor.size());
    // The digit is added to 8, so "CUST_COLOR1" gives 9 and "CUST_COLOR6" gives 14, the codes that
    // ORANGE and DARK_RED also have. A digit outside 1 to 6, or a longer ending, falls through to
    // the table, finds nothing there and gives 0.
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '6') return uint8_t(8 + (rest[0] - '0'));
  }
  for (const NamedValue& entry : kColorNames) {
    if (entry.name == name) return uint8_t(entry.value);
  }
  return 0;
}

// A result of 0 is ambiguous: it is also the code of listed names such as SMALL9 and NOTHING_LINE.
// Codes repeat across kinds of style as well, 16 being AIRPORTS, ANCHOR_AREA and RIVER_LINE, so a
// code cannot be turned back into a name.
uint16_t StyleFromName(std::string_view name) {
  // The empty test has to come first, since name[0] needs at least one character. Every listed
  // name starts with a capital letter, so other words are turned away without a search.
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return 0;
  for (const NamedValue& entry : kStyleNames) {
    // Comparing first letters skips most full comparisons. The search does not stop at the end of
    // a letter's group, so the grouping of the table is not needed for a correct result.
    if (entry.name[0] == name[0] && entry.name == name) return entry.value;
  }
  return 0;
}

}  // namespace ostrel
