// Functions shared by the projections: angle wrapping, the meridian arc, the
// conformal-latitude helpers of the conformal projections, and the shape of
// a datum's ellipsoid in the notation of the projection formulas.
// The series are the truncated forms of the USGS formulas (Snyder, USGS
// Professional Paper 1395) with the constants the grids use; for the earth's
// eccentricity they are accurate to well below a millimetre.
#pragma once

#include "geodesy/datums/datum_record.h"

namespace ostrel {

struct EllipsoidShape {
  double a;
  double e2;        // 1 - (1 - f)²
  double e;
  double ep2;       // e² / (1 - e²)
};
EllipsoidShape ShapeOf(const DatumRecord& datum);

// alpha folded into -pi..pi by one turn at most.
double WrapAngle(double alpha);
double WrapAngleDifference(double alpha, double beta);

// The meridian arc's rectifying factor 1 - e2/4 - 3 e2^2/64 - 5 e2^3/256: the
// arc is a times this times phi plus its periodic terms.
double MeridianArcFactor(double e2);

// Distance along the meridian from the equator to latitude phi, metres.
double MeridianArc(double a, double e2, double phi);
// The same with sin(2 phi) and cos(2 phi) given, for a caller that has them.
double MeridianArcOfDouble(double a, double e2, double phi, double sin2Phi, double cos2Phi);

// t(phi), the conformal "tsfn" of the Lambert and stereographic formulas.
double ConformalTsfn(double phi, double e);
// m(phi) = cos phi / sqrt(1 - e² sin² phi).
double ParallelRadiusFactor(double phi, double e2);
// chi(phi), the conformal latitude.
double ConformalLatitude(double phi, double e);
// The geodetic latitude of conformal latitude chi (series to e^8).
double ConformalToGeodeticLatitude(double chi, const DatumRecord& datum);

}  // namespace ostrel
