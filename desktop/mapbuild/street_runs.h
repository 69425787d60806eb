// A street's runs: its pieces joined end to end through the crossings into
// lines as long as the street goes straight on, for the scales at which a
// block is too short on the screen to carry the street's name. Each run is
// thinned to the points that keep it within a fraction of a pixel at the
// closest of those scales, so that a straight street becomes one long
// stretch that the name is written along. Of two runs of one name that
// run side by side (the carriageways of a dual carriageway, a one-way
// pair), the later is a twin: drawn, but not named, so that the stretch is
// named once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop/mapbuild/detail_split.h"

namespace ostrel::desktop::mapbuild {

struct StreetRun {
  const Street* street = nullptr;
  std::vector<LonLat> points;
  LonLatBox box;
  bool twin = false;  // beside an earlier run of the same name: not named
};

// A run is thinned to within this many metres of its pieces' course.
inline constexpr double kRunToleranceMetres = 1.5;
// A run whose points all lie within this many metres of an earlier run of
// the same name is its twin.
inline constexpr double kTwinMetres = 40;

// The runs of the pieces (indexes into `pieces`) whose road class is one
// of `roadClasses` (a bit each), street by street in the order the pieces
// first name them; an unnamed street's pieces are runs of their own.
std::vector<StreetRun> StreetRuns(const StreetPieces& pieces, const std::vector<size_t>& indexes,
                                  uint32_t roadClasses);

// The points of the line within `tolerance` metres of it (Douglas and
// Peucker's thinning, the ends kept).
std::vector<LonLat> ThinLine(const std::vector<LonLat>& points, double tolerance);

// The metres from p to the nearest point of the stretch from a to b (all
// three nearby).
double MetresFromStretch(LonLat p, LonLat a, LonLat b);

}  // namespace ostrel::desktop::mapbuild
