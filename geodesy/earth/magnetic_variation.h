// The magnetic declination (radians, east positive) from the 10-degree grids
// of the IGRF main field at epoch 2000.0 and its yearly change, extrapolated
// linearly to the current GPS week (a year counted as 52 weeks). Magnetic
// bearings are true bearings minus this value; entered magnetic bearings get
// it added. The grid spacing and the linear extrapolation limit it to about a
// degree away from the magnetic poles.
#pragma once
#include <cstdint>

namespace ostrel {

// At the GPS week `week`; lat, lon radians on WGS 84, latitudes beyond +-90
// degrees count as the pole.
float MagneticVariationAtWeek(float lat, float lon, int16_t week);

// At the current GPS week of the GPS clock.
float MagneticVariation(float lat, float lon);

}  // namespace ostrel
