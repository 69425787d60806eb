// Offsets of logged features applied to their positions. The device records
// a feature's offset beside it (the bearing and distances of a point or grid
// feature, the side and distances of a line or area) and keeps the antenna's
// positions as its geometry; the export moves the geometry by the offset the
// way the job engine lays out grid points: a local east and north step
// turned into an earth-centred offset at the position (LocalToEcefOffset)
// and converted back on WGS 84.
#pragma once
#include <vector>

namespace ostrel::desktop {

// A WGS 84 position in degrees.
struct LonLat {
  double lon;
  double lat;
  bool operator==(const LonLat&) const = default;
};

// The position moved by a horizontal distance (metres) towards a bearing
// (degrees from true north, clockwise).
LonLat OffsetPosition(const LonLat& at, double bearingDegrees, double distance);

// Every vertex moved by a horizontal distance (metres) square to the line's
// direction of travel there (from the vertex before it to the vertex after
// it; the first and last vertex by their one segment), to the right of it or
// to the left. A closed ring (an area, whose last vertex repeats its first)
// wraps around, so it stays closed. Vertices that repeat their neighbours
// look past them; a line without two distinct vertices stays where it is.
std::vector<LonLat> OffsetLine(const std::vector<LonLat>& line, bool right, double distance);

}  // namespace ostrel::desktop
