/*
 * Converts a point between latitude and longitude and the grid of an oblique Mercator projection.
 * Setup first reduces the centre line to a few constants; the forward and inverse steps work from
 * these and the ellipsoid, not from the line itself. Both pass through skew coordinates, u along
 * the centre line and v across it. Nothing is kept between calls, so the constants are computed
 * afresh for each point.
 */
#include "geodesy/projections/hotine_oblique_mercator.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/projections/projection_support.h"

namespace ostrel {
namespace {

// This is pi/2 less 1e-7. Closer to the north pole ConformalTsfn tends to 0, q grows without bound
// and s / t would become infinity over infinity.
constexpr double kPoleLimit = 1.5707962267948965;
constexpr double kUnitLimit = 1e-7;

struct HotineConstants {
  double a;       // A
  double b;       // B
  double e;       // E
  double lon0;
  double gamma0;
  double rotation;  // alpha c
};

HotineConstants Setup(const EllipsoidShape& el, uint16_t twoPoint, const ObliqueMercatorLine& ln,
                      double k0) {
  double sinC = std::sin(ln.latC), cosC = std::cos(ln.latC);
  double w = 1.0 - el.e2 * sinC * sinC;
  double root = std::sqrt(1.0 - el.e2);
  double cos2 = cosC * cosC;
  double b = std::sqrt(1.0 + el.e2 * cos2 * cos2 / (1.0 - el.e2));
  double a = el.a * k0 * b * root / w;
  double t0 = ConformalTsfn(ln.latC, el.e);
  double d = b * root / (cosC * std::sqrt(w));
  // With the centre on the equator d is exactly 1 in theory, and rounding may leave it just below;
  // the square root in f would then be not a number.
  if (d * d < 1.0) d = 1.0;
  double sigma = ln.latC >= 0.0 ? 1.0 : -1.0;
  double f = d + sigma * std::sqrt(d * d - 1.0);
  double e = f * std::pow(t0, b);
  if (!twoPoint) {
    double g = (f - 1.0 / f) / 2.0;
    double gamma0 = std::asin(std::sin(ln.azimuth) / d);
    double lon0 = WrapAngle(ln.lonC - std::asin(g * std::tan(gamma0)) / b);
    return {a, b, e, lon0, gamma0, ln.azimuth};
  }
  // In the two-point form lonC and azimuth are not read, but latC still counts, since a, b, d and
  // e were derived from it.
  double h = std::pow(ConformalTsfn(ln.lat1, el.e), b);
  double l = std::pow(ConformalTsfn(ln.lat2, el.e), b);
  double fp = e / h;
  double g = (fp - 1.0 / fp) / 2.0;
  double j = (e * e - l * h) / (e * e + l * h);
  double pp = (l - h) / (l + h);
  double lon2 = ln.lon2;
  // Brings the two longitudes within half a turn of each other, so that their mean lies between
  // them: 170 and -170 degrees become 170 and 190, with mean 180 instead of 0.
  if (ln.lon1 - lon2 > kPi) lon2 += kTwoPi;
  if (ln.lon1 - lon2 < -kPi) lon2 -= kTwoPi;
  double lon0 = WrapAngle((ln.lon1 + lon2) / 2.0 -
                          std::atan(j * std::tan(b * WrapAngle(ln.lon1 - lon2) / 2.0) / pp) / b);
  double gamma0 = std::atan(std::sin(b * WrapAngle(ln.lon1 - lon0)) / g);
  // Solves the azimuth form's relation sin(gamma0) = sin(azimuth) / d for the azimuth, so rotation
  // means the same in both forms.
  return {a, b, e, lon0, gamma0, std::asin(d * std::sin(gamma0))};
}

void HotineForward(const EllipsoidShape& el, const HotineConstants& c, ProjectedPoint& p) {
  double u, v;
  if (std::fabs(p.lat) <= kPoleLimit) {
    double q = c.e / std::pow(ConformalTsfn(p.lat, el.e), c.b);
    double s = (q - 1.0 / q) / 2.0;
    double t = (q + 1.0 / q) / 2.0;
    double delta = WrapAngle(p.lon - c.lon0);
    double vv = std::sin(c.b * delta);
    double uu = (s * std::sin(c.gamma0) - vv * std::cos(c.gamma0)) / t;
    // At |uu| = 1 the logarithm has no finite value. The substitute is rotated together with u
    // below, so x and y in general hold its components, not the constant itself.
    v = std::fabs(1.0 - std::fabs(uu)) < kUnitLimit
            ? kObliqueMercatorInfinity
            : c.a * std::log((1.0 - uu) / (1.0 + uu)) / (2.0 * c.b);
    double cosBd = std::cos(c.b * delta);
    u = std::fabs(cosBd) < kUnitLimit
            ? c.a * c.b * delta
            : (c.a / c.b) * std::atan((s * std::cos(c.gamma0) + vv * std::sin(c.gamma0)) / cosBd);
  } else {
    // Longitude plays no part this close to a pole: u and v follow from the latitude and gamma0
    // alone.
    double sigma = p.lat > 0.0 ? -1.0 : 1.0;
    v = (c.a / c.b) * std::log(std::tan(kQuarterPi + sigma * c.gamma0 / 2.0));
    u = c.a * p.lat / c.b;
  }
  double cosR = std::cos(c.rotation), sinR = std::sin(c.rotation);
  p.x = v * cosR + u * sinR;
  p.y = u * cosR - v * sinR;
}

void HotineInverse(const HotineConstants& c, ProjectedPoint& p, const DatumRecord& datum) {
  double cosR = std::cos(c.rotation), sinR = std::sin(c.rotation);
  // Undoes the forward rotation by applying its transpose, so the two pairs of lines must keep
  // matching signs.
  double v = p.x * cosR - p.y * sinR;
  double u = p.y * cosR + p.x * sinR;
  double q = std::exp(-c.b * v / c.a);
  double s = (q - 1.0 / q) / 2.0;
  double t = (q + 1.0 / q) / 2.0;
  double vv = std::sin(c.b * u / c.a);
  double uu = (vv * std::cos(c.gamma0) + s * std::sin(c.gamma0)) / t;
  // |uu| = 1 is a pole, where longitude is undefined; lon0 is returned, and the division by 1 - uu
  // below is avoided.
  if (std::fabs(1.0 - std::fabs(uu)) < kUnitLimit) {
    p.lat = uu < 0.0 ? -kHalfPi : kHalfPi;
    p.lon = c.lon0;
    return;
  }
  // Recovers t of the latitude by solving the forward's q = e / t^b for t, with q expressed
  // through uu.
  double tt = std::pow(c.e / std::sqrt((1.0 + uu) / (1.0 - uu)), 1.0 / c.b);
  double chi = kHalfPi - 2.0 * std::atan(tt);
  p.lat = ConformalToGeodeticLatitude(chi, datum);
  p.lon = WrapAngle(c.lon0 - std::atan2(s * std::cos(c.gamma0) - vv * std::sin(c.gamma0),
                                        std::cos(c.b * u / c.a)) /
                                 c.b);
}

}  // namespace

void HotineObliqueMercator(bool forward, uint16_t twoPoint, const ObliqueMercatorLine& line,
                           double k0, ProjectedPoint& p, const DatumRecord& datum) {
  EllipsoidShape el = ShapeOf(datum);
  HotineConstants c = Setup(el, twoPoint, line, k0);
  ProjectInDirection(forward, [&] { HotineForward(el, c, p); }, [&] { HotineInverse(c, p, datum); });
}

}  // namespace ostrel
