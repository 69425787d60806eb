/*
 * Translates between icon indexes and their text codes by linear search of one constant table.
 * Both directions fall back to the first entry, so a caller cannot tell an unknown input from a
 * real match with icon 0.
 */
#include "screens/waypoints/waypoint_icon_codes.h"

#include <cstring>

namespace ostrel {
namespace {

struct WaypointIconCode {
  const char* code;
  int index;
};

// The array size is fixed by the constant: with fewer rows than that, the rest would be
// zero-filled and hand strcmp a null code.
constexpr WaypointIconCode kWaypointIconCodes[kWaypointIconCodeCount] = {
    {"a", 0},   {"b", 1},   {"c", 2},   {"d", 3},   {"e", 4},   {"f", 5},   {"g", 6},
    {"h", 7},   {"i", 8},   {"j", 9},   {"k", 10},  {"l", 11},  {"m", 12},  {"n", 13},
    {"o", 14},  {"p", 15},  {"q", 16},  {"r", 17},  {"s", 18},  {"t", 19},  {"u", 20},
    {"v", 21},  {"w", 22},  {"x", 23},  {"y", 24},  {"z", 25},  {"aa", 26}, {"ab", 27},
    {"ac", 28}, {"ad", 29}, {"ae", 30}, {"af", 31}, {"ag", 32}, {"ah", 33}, {"ai", 34},
    {"aj", 35}, {"ak", 36}, {"al", 37}, {"am", 38}, {"an", 39}, {"ao", 40}, {"ap", 41},
};

}  // namespace

const char* GetWaypointIconByIndex(int iconIndex) {
  for (const WaypointIconCode& entry : kWaypointIconCodes) {
    if (entry.index == iconIndex) return entry.code;
  }
  return kWaypointIconCodes[0].code;
}

int GetWaypointIconIndexByCode(const char* code) {
  if (code == nullptr) return 0;
  // "zz" has no row in the table, so it is matched before the search, which would otherwise return
  // 0 for it.
  if (std::strcmp(code, "zz") == 0) return kWaypointIconIndexZz;
  for (const WaypointIconCode& entry : kWaypointIconCodes) {
    if (std::strcmp(entry.code, code) == 0) return entry.index;
  }
  return 0;
}

}  // namespace ostrel
