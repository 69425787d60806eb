// The entry builders and parsers of the grids, chosen by GridType, and the
// settings they work with. The grid and the datum (whose ellipsoid the grid
// projects on) follow the position format being edited; every sub-setting
// (notation, precisions, zones, MGRS style, the user grid) comes from
// position format 1 whichever format is edited.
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

// The datum of the edited format: PrimaryDatum (its user datum is user
// datum 1) for format 1, SecondaryDatum (user datum 2) for format 2. A
// position entered in format 2 lies on SecondaryDatum, so its grid text must
// be projected on that datum's ellipsoid, as the position page shows it.
DatumRecord ReadEntryDatum(bool secondary);

}  // namespace ostrel
