// The scale ladder of the loaded map set, and the zoom level a scale falls
// on. Until a map set exists, the built-in ladder serves.
#pragma once
#include <cstdint>

#include "mapdb/config/map/scale_list.h"

namespace ostrel {

// The ladder of the map set constructed last, or the built-in one (GUI
// thread).
ScaleList& MapSetScaleList();

// The ladder index nearest to the scale (the lower one on a tie, never 0),
// or 65535 when the scale lies more than half a step beyond the largest
// entry. Nothing else changes.
uint16_t FindZoomLevelForScale(double scale);

// The metres that one pixel of the map spans at a ladder scale, at a
// latitude (degrees): a view's scale is the mean of its scales along x and
// y, each the map's metric factor times its unit factor times the degrees
// a pixel spans, and the view keeps its pixels square on the ground. Until
// a map set exists, the relation the scale bar shows (its 58 pixels span
// 0.67 times the scale).
double MetresPerPixelAtScale(double scale, double latitude);
// The same relation for a map set of the given metric factor (its base
// map's METRICINFO) and unit factors, open or not (the map builder's).
double MetresPerPixelOfSet(double scale, double latitude, double metric, double unitX, double unitY);

// The closest ladder index (never 0) whose view holds an extent of the
// given metres east-west and north-south within a window of the given
// pixels at a latitude; 65535 when even the largest scale does not.
uint16_t FindZoomLevelHolding(double eastWest, double northSouth, double latitude, int width, int height);

}  // namespace ostrel
