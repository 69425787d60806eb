// Geometric tests of map objects: segments against windows (map units) and
// rectangles (layer integers), nearest points on segments, and the even-odd
// rule. Layer-integer arithmetic is done wide enough that no coordinate of
// a damaged record can overflow it.
#pragma once
#include <cstdint>

#include "mapdb/vector/layer_types.h"

namespace ostrel {

// The slab test: does the segment a-b meet the window (borders included)?
// Differences below 1e-6 count as none.
bool SegmentMeetsWindow(const MapUnitPoint& a, const MapUnitPoint& b, const MapWindow& w);

// Exact: does the segment a-b meet the rectangle (borders included)?
bool SegmentMeetsRect(const LayerPoint& a, const LayerPoint& b, const CellRect& r);

// Squared distance in layer integers from p to the segment a-b, x
// differences scaled by q / 4096: the exact integers and the cross product
// rounded once to double, then squared and divided in double, the same on
// every machine (a long double is 80 bits on x86-64, 128 on arm64 and 64
// on armhf, as on the device).
double SegmentDistanceSquared(const LayerPoint& p, const LayerPoint& a, const LayerPoint& b, int32_t q);

// The point of a-b nearest to p with x differences weighted by k (map units).
MapUnitPoint NearestOnSegment(const MapUnitPoint& p, const MapUnitPoint& a, const MapUnitPoint& b, double k);

// Even-odd rule over the closed path of n points: does (x, y) lie inside?
// In layer integers with the half-open rule y_low <= y < y_high.
bool EvenOddContainsInt(const LayerPoint* points, uint32_t n, int64_t x, int64_t y);

// Lays m points evenly along the polyline of n points (map units, x
// weighted by the cos^2 of the latitude of each segment's start) and
// returns its length, or -1.0 when m < 2, n < 2, a pointer is missing or
// the work array cannot be had.
double MeasurePolyline(const MapUnitPoint* points, uint32_t n, MapUnitPoint* out, uint32_t m);

// A little-endian u32 at any address.
uint32_t ReadLe32(const uint8_t* bytes);

}  // namespace ostrel
