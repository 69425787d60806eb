/*
 * Converts between latitude and longitude and the plane of a conic projection, using polar
 * coordinates about the cone's apex: rho is the distance from it and theta the angle from the
 * central meridian lon0.
 */
#include "geodesy/projections/lambert_conformal_conic.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/projections/projection_support.h"

namespace ostrel {

void LambertConformalConic(bool forward, uint8_t oneParallel, double lat0, double lon0,
                           double lat1, double lat2, double k0, ProjectedPoint& p,
                           const DatumRecord& datum) {
  EllipsoidShape el = ShapeOf(datum);
  double t0 = ConformalTsfn(lat0, el.e);
  double t1 = ConformalTsfn(lat1, el.e);
  double m1 = ParallelRadiusFactor(lat1, el.e2);
  // The cone constant n must not be zero, since f, theta / n and the power 1 / n divide by it. One
  // parallel at 30 N gives n = 0.5.
  double n = oneParallel ? std::sin(lat1)
                         : (std::log(m1) - std::log(ParallelRadiusFactor(lat2, el.e2))) /
                               (std::log(t1) - std::log(ConformalTsfn(lat2, el.e)));
  double f = m1 / (n * std::pow(t1, n));
  double akf = el.a * k0 * f;
  double rho0 = akf * std::pow(t0, n);
  ProjectInDirection(
      forward,
      [&] {
        double theta = n * WrapAngle(p.lon - lon0);
        double rho = akf * std::pow(ConformalTsfn(p.lat, el.e), n);
        p.x = rho * std::sin(theta);
        p.y = rho0 - rho * std::cos(theta);
      },
      [&] {
        // For a southern cone n is negative, and so are akf and the forward's rho. The sign s
        // gives the inverse's rho the same sign, so rho / akf stays positive and its power is
        // defined.
        double s = n < 0.0 ? -1.0 : 1.0;
        double theta = std::atan(s * p.x / (s * rho0 - s * p.y));
        double rho = s * std::sqrt(p.x * p.x + (rho0 - p.y) * (rho0 - p.y));
        double t = std::pow(rho / akf, 1.0 / n);
        double chi = kHalfPi - 2.0 * std::atan(t);
        p.lat = ConformalToGeodeticLatitude(chi, datum);
        p.lon = theta / n + lon0;
      });
}

}  // namespace ostrel
