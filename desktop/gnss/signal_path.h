// What lies between a satellite and the receiver: the receiver's place on
// the WGS 84 ellipsoid, the satellite's direction from it, and the delays of
// the ionosphere (the broadcast Klobuchar model) and the troposphere
// (Saastamoinen's model in a standard atmosphere).
#pragma once
#include "desktop/gnss/gps_orbit.h"

namespace ostrel::gnss {

// Latitude and longitude in radians, height above the ellipsoid in metres.
struct Geodetic {
  double latitude = 0.0;
  double longitude = 0.0;
  double height = 0.0;
};

Vector3 ToEcef(const Geodetic& g);
Geodetic ToGeodetic(const Vector3& ecef);

// The direction of `to` seen from `from`: azimuth (from north, clockwise,
// 0..2 pi) and elevation, in radians.
struct Direction {
  double azimuth = 0.0;
  double elevation = 0.0;
};
Direction DirectionFrom(const Geodetic& from, const Vector3& fromEcef, const Vector3& to);

// The unit vector of a direction at a place, earth-fixed.
Vector3 UnitVector(const Geodetic& at, const Direction& d);

double Distance(const Vector3& a, const Vector3& b);

// The L1 ionosphere delay in metres of the Klobuchar model at GPS seconds of
// week t.
double KlobucharDelay(const KlobucharParameters& p, const Geodetic& at, const Direction& d, double t);

// The troposphere delay in metres: Saastamoinen's zenith delays of a
// standard atmosphere (15 degrees C and 1013.25 hPa at sea level, 70 %
// humidity) over the cosine of the zenith angle. Nothing below the horizon
// or outside -100..10000 m.
double TroposphereDelay(const Geodetic& at, const Direction& d);

}  // namespace ostrel::gnss
