// Navigation mathematics on a sphere of radius 6371000 m: great-circle
// distance and bearings, the ordering term of the position lists, angle
// wrapping and the destination point of a distance and bearing. Angles are
// radians from true north (0..2 pi for bearings), latitudes and longitudes
// WGS 84 radians. Results are 32-bit floats, good to about 1e-7 relative.
#pragma once

#include "geodesy/datums/geodesy_constants.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {

// Back bearing (at the second point toward the first), distance (metres) and
// initial bearing (at the first point toward the second), in that order.
void GreatCircle(double lat1, double lon1, double lat2, double lon2, float& backBearing, float& distance,
                 float& initialBearing);

// 2 (1 - cos(d / R)) for the central angle d / R: grows with the distance.
float ApproxDistanceTerm(double lat1, double lon1, double lat2, double lon2, float& term);

// Degrees into [-180, 180).
float WrapDegrees180(float angle);

// The point at `distance` metres and initial `bearing` from `from`: writes
// latitude, longitude (-pi, pi] and height (keeping the height above the
// geoid) into `to` and leaves its other fields alone.
void DestinationPoint(const WaypointRecord& from, float distance, float bearing, WaypointRecord& to);

}  // namespace ostrel
