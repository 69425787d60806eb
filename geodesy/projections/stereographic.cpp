/*
 * Converts between latitude and longitude and a stereographic plane, choosing between two sets of
 * formulas by the centre latitude. The oblique pair works on the conformal sphere around any
 * centre away from the poles. The polar pair measures the distance from the pole through
 * ConformalTsfn and handles the south by mirroring it onto the north with the sign s.
 */
#include "geodesy/projections/stereographic.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/projections/projection_support.h"

namespace ostrel {
namespace {

constexpr double kPolarLimit = 1.569;
constexpr double kEquatorialLimit = 1e-6;

void ObliqueForward(const EllipsoidShape& el, double lat1, double lon0, double k0,
                    ProjectedPoint& p) {
  double chi = ConformalLatitude(p.lat, el.e);
  double chi1 = ConformalLatitude(lat1, el.e);
  double delta = WrapAngle(p.lon - lon0);
  double m1 = ParallelRadiusFactor(lat1, el.e2);
  double sinChi = std::sin(chi), cosChi = std::cos(chi);
  double sinChi1 = std::sin(chi1), cosChi1 = std::cos(chi1);
  // The bracket falls to zero at the point opposite the centre, which has no finite image.
  double a = 2.0 * el.a * k0 * m1 /
             (cosChi1 * (1.0 + sinChi1 * sinChi + cosChi1 * cosChi * std::cos(delta)));
  p.x = a * cosChi * std::sin(delta);
  // With the centre on the equator sinChi1 is 0 while cosChi1 and m1 are 1, and the general
  // formula reduces to this one.
  if (std::fabs(lat1) <= kEquatorialLimit)
    p.y = 2.0 * el.a * k0 * sinChi / (1.0 + cosChi * std::cos(delta));
  else
    p.y = a * (cosChi1 * sinChi - sinChi1 * cosChi * std::cos(delta));
}

void ObliqueInverse(const EllipsoidShape& el, double lat1, double lon0, double k0,
                    ProjectedPoint& p, const DatumRecord& datum) {
  double rho = std::sqrt(p.x * p.x + p.y * p.y);
  // At the centre itself the formulas below would divide zero by zero.
  if (rho == 0.0) {
    p.lat = lat1;
    p.lon = lon0;
    return;
  }
  double chi1 = ConformalLatitude(lat1, el.e);
  double sinChi1 = std::sin(chi1), cosChi1 = std::cos(chi1);
  double m1 = ParallelRadiusFactor(lat1, el.e2);
  // ce is the angular distance from the centre on the conformal sphere, found from the plane
  // distance rho.
  double ce = 2.0 * std::atan(rho * cosChi1 / (2.0 * el.a * k0 * m1));
  double sinCe = std::sin(ce), cosCe = std::cos(ce);
  double chi = std::asin(cosCe * sinChi1 + p.y * sinCe * cosChi1 / rho);
  p.lat = ConformalToGeodeticLatitude(chi, datum);
  p.lon = lon0 + std::atan(p.x * sinCe / (rho * cosChi1 * cosCe - p.y * sinChi1 * sinCe));
}

// The factor f of the polar aspect, rho = f t(s lat): scale k0 at the pole,
// or true scale on latTs.
double PolarScale(const EllipsoidShape& el, double s, double latTs, double k0) {
  // At the pole ConformalTsfn tends to 0 and so does the parallel's radius, so their quotient is
  // replaced by its limit, with k0 applied.
  if (std::fabs(latTs) > kPolarLimit) {
    double k = std::sqrt(std::pow(1.0 + el.e, 1.0 + el.e) * std::pow(1.0 - el.e, 1.0 - el.e));
    return 2.0 * el.a * k0 / k;
  }
  // At latitude latTs the two ConformalTsfn values cancel and rho becomes a times
  // ParallelRadiusFactor, the true radius of that parallel.
  return el.a * ParallelRadiusFactor(s * latTs, el.e2) / ConformalTsfn(s * latTs, el.e);
}

void PolarForward(const EllipsoidShape& el, double s, double lon0w, double latTs, double k0,
                  ProjectedPoint& p) {
  // Multiplying latitude and longitude difference by s turns a southern point into its northern
  // mirror image; the factor s on x and y turns the result back.
  double delta = s * WrapAngle(p.lon - lon0w);
  double rho = PolarScale(el, s, latTs, k0) * ConformalTsfn(s * p.lat, el.e);
  p.x = s * rho * std::sin(delta);
  p.y = -s * rho * std::cos(delta);
}

void PolarInverse(const EllipsoidShape& el, double s, double lon0w, double latTs, double k0,
                  ProjectedPoint& p, const DatumRecord& datum) {
  double rho = std::sqrt(p.x * p.x + p.y * p.y);
  double t = rho / PolarScale(el, s, latTs, k0);
  double chi = kHalfPi - 2.0 * std::atan(t);
  p.lat = s * ConformalToGeodeticLatitude(chi, datum);
  // The arguments are rho sin(delta) and rho cos(delta) of the forward, so atan2 restores delta in
  // its proper quadrant. At the pole both are zero and the longitude carries no meaning.
  double lon = s * (s * lon0w + std::atan2(s * p.x, -s * p.y));
  if (lon < -kPi) lon += kTwoPi;
  if (lon > kPi) lon -= kTwoPi;
  p.lon = lon;
}

}  // namespace

void Stereographic(bool forward, double lat1, double lon0, double latTs, double k0,
                   ProjectedPoint& p, const DatumRecord& datum) {
  EllipsoidShape el = ShapeOf(datum);
  if (std::fabs(lat1) < kPolarLimit) {
    ProjectInDirection(forward, [&] { ObliqueForward(el, lat1, lon0, k0, p); },
                       [&] { ObliqueInverse(el, lat1, lon0, k0, p, datum); });
    return;
  }
  double s = lat1 > 0.0 ? 1.0 : -1.0;
  // The northern formulas send the meridian lon0w towards -y, so the opposite meridian is passed
  // to bring lon0 to +y. With lon0 = 0, lon0w is pi; a point on lon0 has delta = -pi and y = +rho.
  double lon0w = lat1 > 0.0 ? WrapAngle(lon0 + kPi) : lon0;
  ProjectInDirection(forward, [&] { PolarForward(el, s, lon0w, latTs, k0, p); },
                     [&] { PolarInverse(el, s, lon0w, latTs, k0, p, datum); });
}

}  // namespace ostrel
