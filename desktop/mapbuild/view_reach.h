// How far beyond its own part of the region a detail map holds objects.
// The program draws, at a detail map's levels, the one map whose box
// (BND_BOX) holds the view's centre, and the base map draws nothing of its
// own where that map is drawn: a view centred near the edge between two
// maps shows only the one map's objects. So each detail map also holds
// every object of the maps beside it that a view centred in its box can
// reach: as far as half the diagonal of the largest view its layer is
// drawn at (the view turned any way), the largest view being the one whose
// scale the ladder still takes for the layer's last level.
#pragma once
#include <cstdint>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop::mapbuild {

// A reach east-west and north-south, in degrees.
struct ViewReach {
  double lon = 0;
  double lat = 0;
};

// The reach of the views drawn at zoom levels up to `lastLevel` (a layer
// row's last level), for a part of the region that reaches `latitude` at
// its edge farthest from the equator.
ViewReach ReachOfViews(int lastLevel, double latitude);

// The box widened by the reach on every side.
LonLatBox Widened(const LonLatBox& box, const ViewReach& reach);

// Whether two boxes meet (edges included).
bool Meet(const LonLatBox& a, const LonLatBox& b);

}  // namespace ostrel::desktop::mapbuild
