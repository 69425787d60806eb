#include "geodesy/datums/ecef.h"

#include <cmath>

#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

struct Ellipsoid {
  double a;
  double b;
  double e2;
  double oneMinusE2;
  double aE2;           // a e²
  double secondEccB;    // e² / (1 - e²) b
};

Ellipsoid FromAxisAndFlattening(double a, double f) {
  double e2 = 2.0 * f - f * f;
  double b = (1.0 - f) * a;
  return {a, b, e2, 1.0 - e2, a * e2, e2 / (1.0 - e2) * b};
}

constexpr Ellipsoid kWgs84{kWgs84A, kWgs84B, kWgs84E2, kWgs84OneMinusE2, kWgs84AE2, kWgs84SecondEccB};

EcefPoint ToEcef(const Ellipsoid& el, double lat, double lon, double height) {
  double sinLat = std::sin(lat);
  double cosLat = std::cos(lat);
  double n = el.a / std::sqrt(1.0 - el.e2 * sinLat * sinLat);
  return {(n + height) * cosLat * std::cos(lon), (n + height) * cosLat * std::sin(lon),
          (n * el.oneMinusE2 + height) * sinLat};
}

// Bowring, one step. At a pole (p = 0) the height comes from the distance
// along the axis, where p / cos(lat) - N has no meaningful value.
void FromEcef(const Ellipsoid& el, const EcefPoint& p3, double& lat, double& lon, float& height) {
  double p = std::sqrt(p3.x * p3.x + p3.y * p3.y);
  double theta = std::atan2(p3.z * el.a, p * el.b);
  double sinTheta = std::sin(theta);
  double cosTheta = std::cos(theta);
  lat = std::atan2(p3.z + el.secondEccB * sinTheta * sinTheta * sinTheta,
                   p - el.aE2 * cosTheta * cosTheta * cosTheta);
  lon = std::atan2(p3.y, p3.x);
  double sinLat = std::sin(lat);
  double n = el.a / std::sqrt(1.0 - el.e2 * sinLat * sinLat);
  double cosLat = std::cos(lat);
  double h = std::fabs(cosLat) > 1e-9 ? p / cosLat - n : std::fabs(p3.z) - el.b;
  height = static_cast<float>(h);
}

}  // namespace

EcefPoint GeodeticToEcef(double a, double f, double lat, double lon, double height) {
  return ToEcef(FromAxisAndFlattening(a, f), lat, lon, height);
}

void EcefToGeodetic(double a, double f, const EcefPoint& ecef, double& lat, double& lon,
                    float& height) {
  FromEcef(FromAxisAndFlattening(a, f), ecef, lat, lon, height);
}

void GeodeticToEcefWgs84(double lat, double lon, float height, EcefPoint& ecef) {
  ecef = ToEcef(kWgs84, lat, lon, height);
}

void EcefToGeodeticWgs84(const EcefPoint& ecef, double& lat, double& lon, float& height) {
  FromEcef(kWgs84, ecef, lat, lon, height);
}

void GeodeticToEcefOnDatum(double lat, double lon, float height, EcefPoint& ecef, int16_t index,
                           uint8_t userSelector) {
  DatumRecord datum;
  GetDatum(datum, userSelector, index);
  ecef = GeodeticToEcef(datum.semiMajorAxis, datum.flattening, lat, lon, height);
}

void EcefToGeodeticOnDatum(const EcefPoint& ecef, double& lat, double& lon, float& height,
                           int16_t index, uint8_t userSelector) {
  DatumRecord datum;
  GetDatum(datum, userSelector, index);
  EcefToGeodetic(datum.semiMajorAxis, datum.flattening, ecef, lat, lon, height);
}

}  // namespace ostrel
