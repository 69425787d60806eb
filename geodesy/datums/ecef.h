// Conversions between geodetic latitude, longitude, height and earth-centred
// earth-fixed (ECEF) coordinates on an ellipsoid given by semi-major axis a
// and flattening f. The inverse is Bowring's formula with one step, no
// iteration: for heights within a few kilometres of the ellipsoid it is
// accurate to well below a millimetre. Latitude and longitude are radians,
// heights metres.
#pragma once
#include <cstdint>

namespace ostrel {

struct EcefPoint {
  double x;
  double y;
  double z;
};

EcefPoint GeodeticToEcef(double a, double f, double lat, double lon, double height);
void EcefToGeodetic(double a, double f, const EcefPoint& ecef, double& lat, double& lon,
                    float& height);

// The same on WGS 84 with the built-in constants.
void GeodeticToEcefWgs84(double lat, double lon, float height, EcefPoint& ecef);
void EcefToGeodeticWgs84(const EcefPoint& ecef, double& lat, double& lon, float& height);

// On the ellipsoid of the datum that GetDatum gives for index and selector.
void GeodeticToEcefOnDatum(double lat, double lon, float height, EcefPoint& ecef, int16_t index,
                           uint8_t userSelector);
void EcefToGeodeticOnDatum(const EcefPoint& ecef, double& lat, double& lon, float& height,
                           int16_t index, uint8_t userSelector);

}  // namespace ostrel
