// GeoidHeight: the geoid undulation (height of the geoid above the WGS 84
// ellipsoid, metres) by bilinear interpolation in the 10-degree EGM96 grid.
// The grid spacing limits it to a few metres in smooth regions and some
// tens of metres where the geoid changes fast; it serves height display and
// the NMEA GGA sentence. The last result is cached: a call within 0.02
// degree of the cached position in latitude and longitude returns it.
#pragma once

namespace ostrel {

// lat, lon: radians on WGS 84. Latitudes beyond +-90 degrees count as the
// pole.
float GeoidHeight(double lat, double lon);

// Empties the cache (start-up state).
void ClearGeoidCache();

}  // namespace ostrel
