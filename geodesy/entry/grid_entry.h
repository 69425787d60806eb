// The entry builders and parsers of the grids, chosen by GridType, and the
// settings they work with. Whichever position format is being edited, entry
// takes the datum and every sub-setting from position format 1; only the grid
// itself follows the edited format.
#pragma once
#include <cstdint>

#include "geodesy/grids/grid_types.h"

namespace ostrel {

struct GridEntryFunctions {
  GridEntryBuilder build;
  GridEntryParser parse;
};

// The builder and parser of a grid type; null for the reserved values
// (3, 4, 7, 9, 11) and any value outside 0..16.
const GridEntryFunctions* FindGridEntry(int32_t grid);

// Format 1's sub-settings from the settings block, as the pages read them
// (PrimaryLatLonFormat, the Primary precisions, zones and MGRS style, user
// grid 1), with UtmHemisphere for the UTM entry.
GridSettings ReadEntryGridSettings();

// Format 1's datum (PrimaryDatum; its user datum is user datum 1).
DatumRecord ReadEntryDatum();

}  // namespace ostrel
