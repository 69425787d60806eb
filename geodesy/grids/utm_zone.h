// The UTM zone rules: zone numbers 1..60 of six degrees from 180 W, with the
// exceptions over south-west Norway (zone 32 widened) and Svalbard (zones 31,
// 33, 35 and 37 only), and the latitude limits of the UTM and MGRS grids.
#pragma once
#include <cstdint>

namespace ostrel {

// Whole degrees of latitude that bound the zone exceptions.
constexpr int kUtmNorwayBandSouth = 56;  // 56 N <= lat < 64 N: zone 32 widened west
constexpr int kUtmNorwayBandNorth = 64;
constexpr int kUtmSvalbardSouth = 72;    // 72 N and above: the Svalbard zones
// The latitude range of the UTM and MGRS grids (degrees); the polar grids lie
// beyond it.
constexpr int kUtmSouthLimit = -80;
constexpr int kUtmNorthLimit = 84;

// Central meridian of zone (6 zone - 183 degrees), radians.
double UtmZoneCentralMeridian(int16_t zone);

// An angle (radians) in degrees for the zone and band rules, which cut at
// whole degrees: a value within kUtmEdgeToleranceDeg of a whole degree is
// that whole degree, so a position given exactly on an edge (30 E comes back
// from radians as 29.999999999999996) lies on the edge and belongs to the
// zone or band east or north of it. Not a number counts as 0.
constexpr double kUtmEdgeToleranceDeg = 1e-10;  // about 0.01 mm
double UtmRuleDegrees(double radians);

// Zone 1..60 of a position (radians); a position on a zone edge belongs to
// the eastern zone.
int UtmZoneFromLatLon(double lat, double lon);

}  // namespace ostrel
