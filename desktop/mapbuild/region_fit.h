// A region too large for the map files: how large it is, and a box of it
// that fits. The builder's limits are the map files' (a detail container's
// subfiles, a layer's index node, a name table's records: map_builder.h);
// the elevation tiles sampled at once are the DEM sampler's
// (dem_sampler.h). A box that fits is centred on the region's and found by
// building smaller and smaller centred parts of the model (each half the
// area of the one before), so that what is proposed is known to build, not
// guessed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// The box centred on the given one with `fraction` of its width and
// height.
LonLatBox CentredBox(const LonLatBox& box, double fraction);

// "W,S,E,N" as --bbox takes it (six decimals, about 0.1 m).
std::string BoxText(const LonLatBox& box);
// "W,S,E,N, about X by Y km".
std::string BoxSizeText(const LonLatBox& box);

// The elevation tiles a box touches.
int64_t ElevationTilesOf(const LonLatBox& box);
// The largest box centred on the given one (shrunk in steps of 1/sqrt 2 of
// its sides) that touches at most `tiles` elevation tiles.
LonLatBox ElevationFittingBox(const LonLatBox& box, int64_t tiles);

// The model's objects within the box: a street's segments, an area or a
// line with any corner in it, and the points in it; its bounds the box
// within the model's.
OsmModel ModelWithin(const OsmModel& model, const LonLatBox& box);

// The largest centred box (its area halved at each step, at most `steps`
// times) whose part of the model builds with the options; none when even
// the smallest does not.
std::optional<LonLatBox> BuildFittingBox(const OsmModel& model, const MapBuildOptions& options, int steps = 24);

}  // namespace ostrel::desktop
