// User grid text: a position in one of the two user-defined grids (a
// projection with its parameters, a false origin and a length unit, held in
// UserGridStore), written as two eleven-character lines 000-00-000E and
// 000-00-000N, and entered texts read back into a position. Converter,
// builder and parser follow the contracts of grid_types.h; the store index
// comes from GridSettings::userGridIndex (0 for format 1, 1 for format 2).
#pragma once

#include "geodesy/grids/grid_types.h"

namespace ostrel {

int FormatUserGrid(double latitude, double longitude, char* line1, char* line2,
                   const DatumRecord& datum, const GridSettings& settings);

// The text of both lines for easting and northing in grid units.
void FormatUserGridLines(double easting, double northing, char* line1, char* line2);

void BuildUserGridEntry(double& latitude, double& longitude, char* line1, char* line2,
                        char* mask1, char* mask2, const DatumRecord& datum,
                        const GridSettings& settings);

int ParseUserGridEntry(double& latitude, double& longitude, const char* line1,
                       const char* line2, const DatumRecord& datum,
                       const GridSettings& settings);

}  // namespace ostrel
