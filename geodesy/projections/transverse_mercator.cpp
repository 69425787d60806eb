/*
 * Converts between latitude and longitude and a transverse Mercator grid by power series in the
 * distance from the central meridian. The forward adds series terms to the meridian arc length;
 * the inverse first finds the latitude on the central meridian with the same northing, then
 * corrects it for the easting. Both measure y from lat0 by subtracting or adding the same arc m0,
 * so they must share one arc series.
 */
#include "geodesy/projections/transverse_mercator.h"

#include <cmath>

#include "geodesy/projections/projection_support.h"

namespace ostrel {
namespace {

void TransverseMercatorForward(const EllipsoidShape& el, double lat0, double lon0, double k0, ProjectedPoint& p) {
  double m0 = MeridianArc(el.a, el.e2, lat0);
  // One sine-cosine pair serves the tangent and the meridian arc's double angle.
  double sinLat = std::sin(p.lat);
  double cosLat = std::cos(p.lat);
  double tanLat = sinLat / cosLat;
  double m = MeridianArcOfDouble(el.a, el.e2, p.lat, 2.0 * sinLat * cosLat, (cosLat - sinLat) * (cosLat + sinLat));
  double n = el.a / std::sqrt(1.0 - el.e2 * sinLat * sinLat);
  double t = tanLat * tanLat;
  double c = el.ep2 * cosLat * cosLat;
  // The series variable is the longitude difference shortened by cosLat, so at a given difference
  // the terms shrink towards the poles.
  double a = WrapAngle(p.lon - lon0) * cosLat;
  double a2 = a * a;
  double a3 = a2 * a;
  double a4 = a2 * a2;
  // x has odd powers of a and y even ones: a point mirrored across the central meridian keeps y
  // and changes the sign of x. The decimal factors are 1/6 and 1/120 here, 1/24 and 1/720 in y.
  p.x = k0 * n *
        (a + (1.0 - t + c) * a3 * 0.166666667 +
         (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * el.ep2) * a4 * a * 0.00833333333);
  p.y = k0 * (m - m0 +
              n * tanLat *
                  (a2 * 0.5 + (5.0 - t + 9.0 * c + 4.0 * c * c) * a4 * 0.0416666667 +
                   (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * el.ep2) * a4 * a2 *
                       0.00138888889));
}

double FootpointLatitude(const EllipsoidShape& el, double mu) {
  double root = std::sqrt(1.0 - el.e2);
  double e1 = (1.0 - root) / (1.0 + root);
  double e1sq = e1 * e1;
  double p = 2.416666666666667 * e1sq * e1;
  double q = 12.0078125 * e1sq * e1sq;
  double c = std::cos(2.0 * mu);
  // The sines of 4, 6 and 8 mu are folded into powers of cos(2 mu). Each of p and q serves two
  // powers through a ratio: 2.603448276 * 2.416666667 = 6.2917, the coefficient of e1^3 for the
  // squared cosine.
  return mu + std::sin(2.0 * mu) *
                  (1.5 * e1 - p + c * (2.625 * e1sq - q + c * (1.427456083 * q * c + 2.603448276 * p)));
}

void TransverseMercatorInverse(const EllipsoidShape& el, double lat0, double lon0, double k0, ProjectedPoint& p) {
  double m0 = MeridianArc(el.a, el.e2, lat0);
  // Undoes the scale, moves the origin back to the equator and divides by the mean arc length per
  // radian, which leaves an angle proportional to the arc.
  double mu = (m0 + p.y / k0) / (el.a * MeridianArcFactor(el.e2));
  double lat1 = FootpointLatitude(el, mu);
  double sinLat1 = std::sin(lat1);
  double cosLat1 = std::cos(lat1);
  double tanLat1 = std::tan(lat1);
  double c1 = el.ep2 * cosLat1 * cosLat1;
  double t1 = tanLat1 * tanLat1;
  double s = std::sqrt(1.0 - el.e2 * sinLat1 * sinLat1);
  double n1 = el.a / s;
  // r1 is the radius of curvature along the meridian and n1 the one across it; the latitude
  // correction needs their ratio.
  double r1 = el.a * (1.0 - el.e2) / (s * s * s);
  double d = p.x / (n1 * k0);
  double d2 = d * d;
  double d4 = d2 * d2;
  p.lat = lat1 - (n1 * tanLat1 / r1) *
                     (d2 * 0.5 -
                      (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * el.ep2) * d4 * 0.0416666667 +
                      (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * el.ep2 - 3.0 * c1 * c1) *
                          d4 * d2 * 0.00138888889);
  // The division by cosLat1 reverses the forward's shortening by cosLat, so the footpoint must not
  // lie at a pole. The longitude is returned without wrapping.
  p.lon = lon0 + (d - (1.0 + 2.0 * t1 + c1) * d2 * d * 0.16666667 +
                  (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * el.ep2 + 24.0 * t1 * t1) * d4 *
                      d * 0.00833333333) /
                     cosLat1;
}

}  // namespace

void TransverseMercator(bool forward, double lat0, double lon0, double k0, ProjectedPoint& p,
                        const DatumRecord& datum) {
  ProjectInDirection(forward, TransverseMercatorForward, TransverseMercatorInverse, ShapeOf(datum), lat0, lon0, k0, p);
}

}  // namespace ostrel
