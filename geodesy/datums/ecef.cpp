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

// Bowring, one step. The sine and cosine of the parametric latitude theta
// and of the latitude follow from the two sides of their atan2 with one
// square root each, so only the latitude and the longitude take an atan2.
// At a pole (p = 0) the height comes from the distance along the axis, where
// p / cos(lat) - N has no meaningful value. Both sides of an atan2 are 0
// only at points deep inside the earth; their angle is 0 there, as atan2 gives it.
void FromEcef(const Ellipsoid& el, const EcefPoint& p3, double& lat, double& lon, float& height) {
  double p = std::sqrt(p3.x * p3.x + p3.y * p3.y);
  double thetaY = p3.z * el.a;
  double thetaX = p * el.b;
  double thetaR = std::sqrt(thetaY * thetaY + thetaX * thetaX);
  double sinTheta = thetaR > 0.0 ? thetaY / thetaR : 0.0;
  double cosTheta = thetaR > 0.0 ? thetaX / thetaR : 1.0;
  double latY = p3.z + el.secondEccB * sinTheta * sinTheta * sinTheta;
  double latX = p - el.aE2 * cosTheta * cosTheta * cosTheta;
  lat = std::atan2(latY, latX);
  lon = std::atan2(p3.y, p3.x);
  double latR = std::sqrt(latY * latY + latX * latX);
  double sinLat = latR > 0.0 ? latY / latR : 0.0;
  double cosLat = latR > 0.0 ? latX / latR : 1.0;
  double n = el.a / std::sqrt(1.0 - el.e2 * sinLat * sinLat);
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
