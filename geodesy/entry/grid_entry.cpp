/*
 * Hands out the builder and parser of a grid type, together with the settings and datum to call
 * them with. Settings start as those of the edited format, and the fields listed in
 * kWrittenAsFormat1 are then overwritten from format 1.
 */
#include "geodesy/entry/grid_entry.h"

#include "geodesy/grids/grid_format.h"
#include "geodesy/entry/lat_lon_entry.h"
#include "geodesy/grids/national_grids.h"
#include "geodesy/grids/user_grid_format.h"
#include "geodesy/grids/utm_mgrs.h"

namespace ostrel {
namespace {

constexpr bool kFormat1Secondary = false;

// The sub-settings that only choose how the coordinates are written.
constexpr int32_t GridSettings::*kWrittenAsFormat1[] = {
    &GridSettings::notation,         &GridSettings::frenchPrecision,  &GridSettings::osgbPrecision,
    &GridSettings::irishPrecision,   &GridSettings::swissPrecision,   &GridSettings::swedishPrecision,
    &GridSettings::finnishPrecision, &GridSettings::germanPrecision,  &GridSettings::mgrsPrecision,
};

struct GridEntryRow {
  int32_t grid;
  GridEntryFunctions functions;
};

// Grid types without a row here make FindGridEntry return null. kMgrs and kUsng share one pair of
// functions.
constexpr GridEntryRow kGridEntries[] = {
    {grid_type::kLatLon, {BuildLatLonEntry, ParseLatLonEntryLines}},
    {grid_type::kUtm, {BuildUtmEntry, ParseUtmEntry}},
    {grid_type::kFrench, {BuildFrenchEntry, ParseFrenchEntry}},
    {grid_type::kOsgb, {BuildOsgbEntry, ParseOsgbEntry}},
    {grid_type::kIrish, {BuildIrishEntry, ParseIrishEntry}},
    {grid_type::kSwiss, {BuildSwissEntry, ParseSwissEntry}},
    {grid_type::kUser, {BuildUserGridEntry, ParseUserGridEntry}},
    {grid_type::kSwedish, {BuildSwedishEntry, ParseSwedishEntry}},
    {grid_type::kFinnish, {BuildFinnishEntry, ParseFinnishEntry}},
    {grid_type::kGerman, {BuildGermanEntry, ParseGermanEntry}},
    {grid_type::kMgrs, {BuildMgrsEntry, ParseMgrsEntry}},
    {grid_type::kUsng, {BuildMgrsEntry, ParseMgrsEntry}},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
const GridEntryFunctions* FindGridEntry(int32_t grid) {
  for (const GridEntryRow& row : kGridEntries)
    if (row.grid == grid) return &row.functions;
  return nullptr;
}

GridSettings ReadEntryGridSettings(bool secondary) {
  GridSettings settings = ReadFormatGridSettings(secondary);
  const GridSettings format1 = ReadFormatGridSettings(kFormat1Secondary);
  // A field missing from the list keeps the edited format's value, so a new precision setting has
  // to be added there. For format 1 itself the copy changes nothing.
  for (int32_t GridSettings::*field : kWrittenAsFormat1) settings.*field = format1.*field;
  return settings;
}

DatumRecord ReadEntryDatum(bool secondary) {
  DatumRecord datum{};
  ReadFormatDatum(secondary, datum);
  return datum;
}

}  // namespace ostrel
