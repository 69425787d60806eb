/*
 * Converts between latitude and longitude and a polyconic grid in which each parallel is a
 * circular arc of its own radius. The forward is a closed formula; the inverse has to find the
 * latitude by iteration and then derives the longitude from it. Both treat the equator apart,
 * because there the arc becomes a straight line and its radius infinite.
 */
#include "geodesy/projections/polyconic.h"

#include <cmath>

#include "geodesy/projections/projection_support.h"

namespace ostrel {
namespace {

constexpr double kEquatorLimit = 1e-6;
constexpr double kOriginLimit = 1e-7;
constexpr double kConvergence = 2.424e-8;
constexpr int kMaxSteps = 50;

void PolyconicForward(const EllipsoidShape& el, double lat0, double lon0, double k0, ProjectedPoint& p) {
  double m0 = MeridianArc(el.a, el.e2, lat0);
  double dLon = WrapAngle(p.lon - lon0);
  if (std::fabs(p.lat) < kEquatorLimit) {
    p.x = dLon * el.a * k0;
    p.y = -m0 * k0;
    return;
  }
  double sinLat = std::sin(p.lat);
  double e = dLon * sinLat;
  // w is the radius of the arc that draws this parallel and e the angle along it. At e = 0 the
  // point lies on the central meridian, with x = 0 and y equal to the arc length from lat0.
  double w = el.a * k0 * std::cos(p.lat) / (sinLat * std::sqrt(1.0 - el.e2 * sinLat * sinLat));
  p.x = w * std::sin(e);
  p.y = MeridianArc(el.a, el.e2, p.lat) - m0 + w * (1.0 - std::cos(e));
}

// d(MeridianArc)/d(lat) divided by a.
double MeridianArcSlope(double e2, double lat) {
  // The factors 2, 4 and 6 come from differentiating the sines of the multiple angles. The
  // coefficients must stay in step with MeridianArcOfDouble, where 1.5 * 0.25 e2 is the same 3/8
  // e2 as here.
  double e4 = e2 * e2;
  double e6 = e4 * e2;
  return MeridianArcFactor(e2) -
         2.0 * (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::cos(2.0 * lat) +
         4.0 * (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::cos(4.0 * lat) -
         6.0 * (35.0 * e6 / 3072.0) * std::cos(6.0 * lat);
}

void PolyconicInverse(const EllipsoidShape& el, double lat0, double lon0, double k0, ProjectedPoint& p) {
  double ak = el.a * k0;
  double m0 = MeridianArc(el.a, el.e2, lat0);
  double a = (p.y + m0) / ak;
  // On the equator the starting latitude a would be 0, and so would c and sin2, which the
  // iteration divides by.
  if (std::fabs(p.y + m0) < kOriginLimit) {
    p.lat = 0.0;
    p.lon = p.x / ak + lon0;
    return;
  }
  double b = p.x * p.x / (ak * ak) + a * a;
  // On the central meridian a is the arc length over ak, already close to the latitude in radians.
  double lat = a;
  for (int step = 0; step < kMaxSteps; ++step) {
    double sinLat = std::sin(lat);
    double c = std::sqrt(1.0 - el.e2 * sinLat * sinLat) * std::tan(lat);
    double mn = MeridianArc(el.a, el.e2, lat) / ak;
    double slope = MeridianArcSlope(el.e2, lat);
    double sin2 = std::sin(2.0 * lat);
    double numerator = a * (c * mn + 1.0) - mn - (mn * mn + b) * c / 2.0;
    double denominator = el.e2 * sin2 * (mn * mn + b - 2.0 * a * mn) / (4.0 * c) +
                         (a - mn) * (c * slope - 2.0 / sin2) - slope;
    double next = lat - numerator / denominator;
    // The test compares the two latest latitudes, but the newer one is kept either way. If the
    // steps run out first, the last latitude is used as it stands.
    bool done = std::fabs(next - lat) <= kConvergence;
    lat = next;
    if (done) break;
  }
  // Longitude from the final latitude: the latitude of the last step's start
  // may still be 2.4e-8 rad off, which moves the longitude by millimetres.
  double sinLat = std::sin(lat);
  double c = std::sqrt(1.0 - el.e2 * sinLat * sinLat) * std::tan(lat);
  p.lat = lat;
  // c / ak is the reciprocal of the forward's w, so the arcsine returns the angle e, and dividing
  // by sinLat gives the longitude difference. The sum with lon0 is not wrapped.
  p.lon = std::asin(p.x * c / ak) / sinLat + lon0;
}

}  // namespace

void Polyconic(bool forward, double lat0, double lon0, double k0, ProjectedPoint& p,
               const DatumRecord& datum) {
  ProjectInDirection(forward, PolyconicForward, PolyconicInverse, ShapeOf(datum), lat0, lon0, k0, p);
}

}  // namespace ostrel
