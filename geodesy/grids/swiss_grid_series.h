// The Swiss grid's projection: the Swiss oblique Mercator (conformal sphere
// of Gauss, oblique Mercator on it) on the Bessel ellipsoid, centred on the
// old Bern observatory. Computed rigorously in both directions (the inverse
// iterates for the latitude to 1e-12 rad), so that a round trip closes to a
// small fraction of a millimetre over the whole country.
// Offsets are metres from the grid origin, east and north; latitude and
// longitude radians on the Swiss datum.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr double kSwissOriginLat = 0.819474068579159;     // 46 57 08.66 N
constexpr double kSwissOriginLon = 0.12984522408498383;   // 7 26 22.50 E

void SwissGridSeries(uint16_t forward, double& lat, double& lon, double& eastingOffset,
                     double& northingOffset);

}  // namespace ostrel
