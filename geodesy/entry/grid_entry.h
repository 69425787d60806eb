// The entry builders and parsers of the grids, chosen by GridType, and the
// settings they work with. The grid, the datum (whose ellipsoid the grid
// projects on) and every sub-setting that changes the coordinates follow the
// position format being edited; the sub-settings that only choose how the
// same coordinates are written come from position format 1.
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

// The sub-settings of an entry in format 1 (secondary false) or format 2,
// with UtmHemisphere for the UTM entry. The French and German zones, the
// MGRS lettering style and the user grid (user grid 1 or 2) are the edited
// format's, as the position page of that format uses them: taken from the
// other format, the same point would be written in another zone, square or
// grid. The lat/lon notation and the precisions are format 1's whichever
// format is edited: they write the same coordinates with other digits, and
// every entry field keeps one way of typing a position.
GridSettings ReadEntryGridSettings(bool secondary);

// The datum of the edited format: PrimaryDatum (its user datum is user
// datum 1) for format 1, SecondaryDatum (user datum 2) for format 2. A
// position entered in format 2 lies on SecondaryDatum, so its grid text must
// be projected on that datum's ellipsoid, as the position page shows it.
DatumRecord ReadEntryDatum(bool secondary);

}  // namespace ostrel
