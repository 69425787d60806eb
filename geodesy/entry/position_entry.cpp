/*
 * Routes the two entry lines of a position to the builder or parser of the grid type set for the
 * edited format. Both directions look up the grid, datum and grid settings anew at each call, so a
 * text reads back correctly only under the settings that built it.
 */
#include "geodesy/entry/position_entry.h"

#include "frame/settings/settings_store.h"
#include "geodesy/entry/grid_entry.h"

namespace ostrel {
namespace {

constexpr uint16_t kEntryLineCount = 2;

int32_t EditedGridType(int32_t format) {
  return ReadSetting(format == kEntryFormat1 ? setting::PrimaryGridType : setting::SecondaryGridType);
}

bool IsSecondary(int32_t format) { return format != kEntryFormat1; }

}  // namespace

void BuildGridEntryFields(double& latitude, double& longitude, char* text1, char* text2, char* mask1,
                          char* mask2, uint16_t& lineCount, int32_t format) {
  const GridEntryFunctions* entry = FindGridEntry(EditedGridType(format));
  // Returning here leaves lineCount as it was, so the caller must give it a value beforehand.
  if (entry == nullptr) return;
  const bool secondary = IsSecondary(format);
  entry->build(latitude, longitude, text1, text2, mask1, mask2, ReadEntryDatum(secondary),
               ReadEntryGridSettings(secondary));
  lineCount = kEntryLineCount;
}

int ParseGridEntryFields(double& latitude, double& longitude, const char* text1, const char* text2,
                         int32_t format) {
  const GridEntryFunctions* entry = FindGridEntry(EditedGridType(format));
  if (entry == nullptr) return 0;
  // Parsing into copies keeps the caller's position intact, whatever a failing parser has already
  // written to its outputs.
  double lat = latitude;
  double lon = longitude;
  const bool secondary = IsSecondary(format);
  if (entry->parse(lat, lon, text1, text2, ReadEntryDatum(secondary), ReadEntryGridSettings(secondary)) == 0)
    return 0;
  latitude = lat;
  longitude = lon;
  return 1;
}

}  // namespace ostrel
