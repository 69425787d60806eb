/*
 * Computes a GPS satellite's Earth-fixed position and clock offset from its broadcast ephemeris,
 * with the week-and-seconds arithmetic this needs. SatelliteAt takes the time since the ephemeris'
 * reference, solves Kepler's equation, and corrects and rotates the orbit.
 */
#include "desktop/gnss/gps_orbit.h"

#include <cmath>

namespace ostrel::gnss {
namespace {

constexpr int kKeplerIterations = 30;
constexpr double kKeplerTolerance = 1e-14;

}  // namespace

double SecondsBetween(const GpsTime& a, const GpsTime& b) {
  // Positive when a is the later; the weeks are subtracted as integers, so times close together
  // across a week's end lose no precision.
  return double(a.week - b.week) * kSecondsPerWeek + (a.seconds - b.seconds);
}

GpsTime Later(const GpsTime& t, double seconds) {
  GpsTime out{t.week, t.seconds + seconds};
  // Brings the seconds back into 0 up to, but not including, a full week; negative steps are
  // handled by the second loop.
  while (out.seconds >= kSecondsPerWeek) {
    out.seconds -= kSecondsPerWeek;
    ++out.week;
  }
  while (out.seconds < 0.0) {
    out.seconds += kSecondsPerWeek;
    --out.week;
  }
  return out;
}

double EccentricAnomaly(double meanAnomaly, double eccentricity) {
  double e = meanAnomaly;
  for (int i = 0; i < kKeplerIterations; ++i) {
    // A Newton step on E - e sin E = M, in radians; an eccentricity below 1 keeps the divisor
    // positive.
    const double step = (e - eccentricity * std::sin(e) - meanAnomaly) / (1.0 - eccentricity * std::cos(e));
    e -= step;
    if (std::fabs(step) < kKeplerTolerance) break;
  }
  return e;
}

SatelliteState SatelliteAt(const GpsEphemeris& e, const GpsTime& t) {
  const double a = e.rootA * e.rootA;
  const double tk = SecondsBetween(t, GpsTime{e.week, e.toe});
  const double n = std::sqrt(kEarthGravitationalConstant / (a * a * a)) + e.deltaN;
  const double anomaly = EccentricAnomaly(e.m0 + n * tk, e.eccentricity);
  const double sinE = std::sin(anomaly), cosE = std::cos(anomaly);
  const double trueAnomaly =
      std::atan2(std::sqrt(1.0 - e.eccentricity * e.eccentricity) * sinE, cosE - e.eccentricity);
  const double phi = trueAnomaly + e.omega;
  const double sin2 = std::sin(2.0 * phi), cos2 = std::cos(2.0 * phi);
  const double u = phi + e.cus * sin2 + e.cuc * cos2;
  const double r = a * (1.0 - e.eccentricity * cosE) + e.crs * sin2 + e.crc * cos2;
  const double i = e.i0 + e.cis * sin2 + e.cic * cos2 + e.iDot * tk;
  // Taking off the Earth's rotation since the week's start makes the node's longitude Earth-fixed.
  const double node = e.omega0 + (e.omegaDot - kEarthRotationRate) * tk - kEarthRotationRate * e.toe;
  const double x = r * std::cos(u), y = r * std::sin(u);
  SatelliteState s;
  s.position = {x * std::cos(node) - y * std::cos(i) * std::sin(node),
                x * std::sin(node) + y * std::cos(i) * std::cos(node), y * std::sin(i)};
  // The clock polynomial counts from toc, while the orbit above counts from toe.
  const double dt = SecondsBetween(t, GpsTime{e.week, e.toc});
  s.clock = e.af0 + e.af1 * dt + e.af2 * dt * dt + kRelativisticClock * e.eccentricity * e.rootA * sinE;
  return s;
}

}  // namespace ostrel::gnss
