#include "geodesy/grids/swiss_grid_series.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr double kBesselA = 6377397.155;
constexpr double kBesselInverseFlattening = 299.1528128;
constexpr double kConvergence = 1e-12;
constexpr int kMaxSteps = 20;

// The constants of the projection: alpha the ratio of sphere to ellipsoid
// longitudes, b0 the origin's latitude on the sphere, k the latitude
// constant of the Gauss mapping and r the sphere's radius.
struct SwissConstants {
  double e;
  double e2;
  double alpha;
  double b0;
  double k;
  double r;
};

double IsometricLatitude(double lat, double e) {
  double es = e * std::sin(lat);
  return std::log(std::tan(kQuarterPi + lat / 2.0)) - e / 2.0 * std::log((1.0 + es) / (1.0 - es));
}

SwissConstants MakeConstants() {
  double f = 1.0 / kBesselInverseFlattening;
  double e2 = 2.0 * f - f * f;
  double e = std::sqrt(e2);
  double cos0 = std::cos(kSwissOriginLat);
  double sin0 = std::sin(kSwissOriginLat);
  double alpha = std::sqrt(1.0 + e2 / (1.0 - e2) * cos0 * cos0 * cos0 * cos0);
  double b0 = std::asin(sin0 / alpha);
  double k = std::log(std::tan(kQuarterPi + b0 / 2.0)) - alpha * IsometricLatitude(kSwissOriginLat, e);
  double r = kBesselA * std::sqrt(1.0 - e2) / (1.0 - e2 * sin0 * sin0);
  return {e, e2, alpha, b0, k, r};
}

const SwissConstants& Constants() {
  static const SwissConstants constants = MakeConstants();
  return constants;
}

void Forward(const SwissConstants& c, double lat, double lon, double& east, double& north) {
  // Ellipsoid to sphere (Gauss), then rotate the pole to the origin.
  double b = 2.0 * (std::atan(std::exp(c.alpha * IsometricLatitude(lat, c.e) + c.k)) - kQuarterPi);
  double l = c.alpha * (lon - kSwissOriginLon);
  double bBar = std::asin(std::cos(c.b0) * std::sin(b) - std::sin(c.b0) * std::cos(b) * std::cos(l));
  double lBar = std::asin(std::cos(b) * std::sin(l) / std::cos(bBar));
  east = c.r * lBar;
  north = c.r * std::log(std::tan(kQuarterPi + bBar / 2.0));
}

void Inverse(const SwissConstants& c, double east, double north, double& lat, double& lon) {
  double lBar = east / c.r;
  double bBar = 2.0 * (std::atan(std::exp(north / c.r)) - kQuarterPi);
  double b = std::asin(std::cos(c.b0) * std::sin(bBar) + std::sin(c.b0) * std::cos(bBar) * std::cos(lBar));
  double l = std::asin(std::cos(bBar) * std::sin(lBar) / std::cos(b));
  lon = kSwissOriginLon + l / c.alpha;
  // Solve alpha * isometric(lat) + k = ln tan(pi/4 + b/2) for lat by Newton.
  double target = (std::log(std::tan(kQuarterPi + b / 2.0)) - c.k) / c.alpha;
  double phi = b;
  for (int step = 0; step < kMaxSteps; ++step) {
    double s = std::sin(phi);
    double w = 1.0 - c.e2 * s * s;
    double delta = (IsometricLatitude(phi, c.e) - target) * w * std::cos(phi) / (1.0 - c.e2);
    phi -= delta;
    if (std::fabs(delta) < kConvergence) break;
  }
  lat = phi;
}

}  // namespace

void SwissGridSeries(uint16_t forward, double& lat, double& lon, double& eastingOffset,
                     double& northingOffset) {
  if (forward)
    Forward(Constants(), lat, lon, eastingOffset, northingOffset);
  else
    Inverse(Constants(), eastingOffset, northingOffset, lat, lon);
}

}  // namespace ostrel
