/*
 * Supplies the ellipsoid quantities and latitude conversions that the projections build on.
 * Latitudes go to conformal latitude by a closed formula and come back by a series, so no
 * iteration is involved. The functions hold no state, and angles are in radians throughout.
 */
#include "geodesy/projections/projection_support.h"

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {

EllipsoidShape ShapeOf(const DatumRecord& datum) {
  double oneMinusF = 1.0 - datum.flattening;
  double e2 = 1.0 - oneMinusF * oneMinusF;
  return {datum.semiMajorAxis, e2, std::sqrt(e2), e2 / (1.0 - e2)};
}

double WrapAngle(double alpha) {
  // One turn is enough for the difference of two angles that each lie in -pi..pi, as it stays
  // within two pi. A larger input can come out still beyond pi.
  if (alpha > kPi) return alpha - kTwoPi;
  if (alpha < -kPi) return alpha + kTwoPi;
  return alpha;
}

double WrapAngleDifference(double alpha, double beta) { return WrapAngle(alpha - beta); }

namespace {

// The meridian arc's series coefficients of e2, e2^2 and e2^3: 1/4, 3/64, 5/256.
constexpr double kArcE2 = 0.25;
constexpr double kArcE4 = 0.046875;
constexpr double kArcE6 = 0.01953125;

}  // namespace

double MeridianArcFactor(double e2) {
  const double e4 = e2 * e2;
  return 1.0 - kArcE2 * e2 - kArcE4 * e4 - kArcE6 * e4 * e2;
}

double MeridianArc(double a, double e2, double phi) {
  return MeridianArcOfDouble(a, e2, phi, std::sin(2.0 * phi), std::cos(2.0 * phi));
}

double MeridianArcOfDouble(double a, double e2, double phi, double sin2Phi, double cos2Phi) {
  double e4 = e2 * e2;
  double c1 = -kArcE2 * e2;
  double c2 = -kArcE4 * e4;
  double c3 = -kArcE6 * e4 * e2;
  double mc = MeridianArcFactor(e2);
  double c = cos2Phi;
  // The sines of 4 phi and 6 phi are rewritten as sin(2 phi) times a polynomial in cos(2 phi), for
  // instance sin(4 phi) = 2 sin(2 phi) cos(2 phi), so a single sine and cosine serve the whole
  // series.
  return a * (mc * phi + sin2Phi *
                             (1.5 * c1 + 2.0 * c2 + 1.666666666666667 * c3 -
                              c * (2.5 * c2 + 4.5 * c3 - 2.3333333333333335 * c3 * c)));
}

double ConformalTsfn(double phi, double e) {
  double s = std::sin(phi);
  double es = e * s;
  // The value is 1 on the equator, falls to 0 at the north pole and grows without bound towards
  // the south pole.
  return std::sqrt((1.0 - s) / (1.0 + s) * std::pow((1.0 + es) / (1.0 - es), e));
}

double ParallelRadiusFactor(double phi, double e2) {
  double s = std::sin(phi);
  // This is the radius of the parallel as a fraction of the semi-major axis: 1 on the equator, 0
  // at the poles.
  return std::cos(phi) / std::sqrt(1.0 - e2 * s * s);
}

double ConformalLatitude(double phi, double e) {
  double s = std::sin(phi);
  double es = e * s;
  // The root is the reciprocal of ConformalTsfn, so this equals pi/2 - 2 atan(t), the form in
  // which inverse projections get chi from t. With e = 0 it returns phi itself.
  return 2.0 * std::atan(std::sqrt((1.0 + s) / (1.0 - s) * std::pow((1.0 - es) / (1.0 + es), e))) -
         kHalfPi;
}

double ConformalToGeodeticLatitude(double chi, const DatumRecord& datum) {
  double e2 = ShapeOf(datum).e2;
  double e4 = e2 * e2;
  double p2 = 0.2083333333333 * e4;
  double p3 = 0.025 * e4 * e2;
  double p4 = 0.03621031746 * e4 * e4;
  double c = std::cos(2.0 * chi);
  // The multiple angles are folded into powers of cos(2 chi) as in the meridian arc. The
  // correction vanishes on the equator and at the poles, where sin(2 chi) is 0.
  return chi + std::sin(2.0 * chi) *
                   (0.5 * e2 + p3 + p2 - p4 +
                    c * (1.4 * p2 + 9.666666666666668 * p3 + 0.9575342466 * p4 +
                         c * (9.333333333333332 * p3 + p4 * (7.989041096 + 5.861643836 * c))));
}

}  // namespace ostrel
