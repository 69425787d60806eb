/*
 * Turns places on the ellipsoid into earth-fixed vectors and back, resolves a line of sight into
 * azimuth and elevation, and estimates how far the atmosphere lengthens it. The functions keep no
 * state and work in radians and metres. DirectionFrom and UnitVector use the same local east,
 * north and up axes, so each undoes the other. Both delay functions return 0 at or below the
 * horizon, so a caller may add them without testing the elevation.
 */
#include "desktop/gnss/signal_path.h"

#include <cmath>

#include "frame/base/time_units.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::gnss {
namespace {

// WGS 84's squared eccentricity as f (2 - f): it differs in the last bits
// from the written kWgs84E2, and the ranges and directions keep it.
constexpr double kFlattening = 1.0 / kWgs84InverseFlattening;
constexpr double kSquaredEccentricity = kFlattening * (2.0 - kFlattening);
// A fixed count without a convergence test: near the earth's surface each pass cuts the error to
// under a hundredth.
constexpr int kLatitudeIterations = 10;

// The Klobuchar model's constants (semicircles, seconds).
constexpr double kNightDelay = 5.0e-9;
constexpr double kPeakHour = 50400.0;
constexpr double kShortestPeriod = 72000.0;

// The standard atmosphere and Saastamoinen's coefficients.
constexpr double kSeaLevelPressure = 1013.25;  // hPa
constexpr double kSeaLevelTemperature = 15.0;  // degrees C
constexpr double kKelvin = 273.16;
constexpr double kLapseRate = 6.5e-3;          // K/m
constexpr double kRelativeHumidity = 0.7;
constexpr double kLowestHeight = -100.0, kHighestHeight = 1.0e4;

}  // namespace

Vector3 ToEcef(const Geodetic& g) {
  const double s = std::sin(g.latitude), c = std::cos(g.latitude);
  const double n = kWgs84A / std::sqrt(1.0 - kSquaredEccentricity * s * s);
  return {(n + g.height) * c * std::cos(g.longitude), (n + g.height) * c * std::sin(g.longitude),
          (n * (1.0 - kSquaredEccentricity) + g.height) * s};
}

// Iterates on z, measured from where the ellipsoid's normal crosses the polar axis, so that z / p
// is the tangent of the geodetic latitude.
Geodetic ToGeodetic(const Vector3& r) {
  const double p = std::hypot(r[0], r[1]);
  Geodetic g;
  g.longitude = std::atan2(r[1], r[0]);
  double z = r[2], n = kWgs84A;
  for (int i = 0; i < kLatitudeIterations; ++i) {
    // The earth's centre would give 0 / 0 here.
    const double s = (z == 0.0 && p == 0.0) ? 0.0 : z / std::hypot(p, z);
    n = kWgs84A / std::sqrt(1.0 - kSquaredEccentricity * s * s);
    z = r[2] + n * kSquaredEccentricity * s;
  }
  // On the polar axis the sign of r[2] picks the pole; the centre counts as north.
  g.latitude = p > 0.0 ? std::atan(z / p) : (r[2] >= 0.0 ? kPi / 2 : -kPi / 2);
  // The hypotenuse is n plus the height, which holds at the poles too, where p / cos(latitude)
  // would fail.
  g.height = std::hypot(p, z) - n;
  return g;
}

// The axes come from `from` and the origin from fromEcef, so a slightly moved receiver can keep
// the axes of its place.
Direction DirectionFrom(const Geodetic& from, const Vector3& fromEcef, const Vector3& to) {
  const double dx = to[0] - fromEcef[0], dy = to[1] - fromEcef[1], dz = to[2] - fromEcef[2];
  const double sl = std::sin(from.latitude), cl = std::cos(from.latitude);
  const double so = std::sin(from.longitude), co = std::cos(from.longitude);
  const double east = -so * dx + co * dy;
  const double north = -sl * co * dx - sl * so * dy + cl * dz;
  const double up = cl * co * dx + cl * so * dy + sl * dz;
  Direction d;
  d.azimuth = std::atan2(east, north);
  // atan2 gives -pi..pi: due west comes as -90 degrees and leaves as 270.
  if (d.azimuth < 0.0) d.azimuth += 2.0 * kPi;
  d.elevation = std::atan2(up, std::hypot(east, north));
  return d;
}

Vector3 UnitVector(const Geodetic& at, const Direction& d) {
  const double east = std::cos(d.elevation) * std::sin(d.azimuth);
  const double north = std::cos(d.elevation) * std::cos(d.azimuth);
  const double up = std::sin(d.elevation);
  const double sl = std::sin(at.latitude), cl = std::cos(at.latitude);
  const double so = std::sin(at.longitude), co = std::cos(at.longitude);
  return {-so * east - sl * co * north + cl * co * up, co * east - sl * so * north + cl * so * up,
          cl * north + sl * up};
}

double Distance(const Vector3& a, const Vector3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double KlobucharDelay(const KlobucharParameters& p, const Geodetic& at, const Direction& d, double t) {
  if (d.elevation <= 0.0) return 0.0;
  const double el = d.elevation / kPi;  // semicircles
  // The earth-centred angle to where the ray crosses the ionosphere: about 0.0005 semicircles at
  // the zenith, 0.103 near the horizon.
  const double psi = 0.0137 / (el + 0.11) - 0.022;
  double phi = at.latitude / kPi + psi * std::cos(d.azimuth);
  // Keeps the latitude within about 75 degrees, so the cosine dividing below stays well above
  // zero.
  phi = std::fmax(-0.416, std::fmin(0.416, phi));
  const double lambda = at.longitude / kPi + psi * std::sin(d.azimuth) / std::cos(phi * kPi);
  const double phiM = phi + 0.064 * std::cos((lambda - 1.617) * kPi);
  double local = 43200.0 * lambda + t;
  // floor also brings negative times into the day: lambda -0.5 and t 3600 give -18000, which
  // becomes 68400.
  local -= std::floor(local / ostrel::kSecondsPerDay) * ostrel::kSecondsPerDay;
  const double slant = 1.0 + 16.0 * std::pow(0.53 - el, 3.0);
  double amplitude = 0.0, period = 0.0;
  // Horner's scheme, from the cubic coefficient down.
  for (int n = 3; n >= 0; --n) {
    amplitude = amplitude * phiM + p.alpha[size_t(n)];
    period = period * phiM + p.beta[size_t(n)];
  }
  amplitude = std::fmax(0.0, amplitude);
  period = std::fmax(kShortestPeriod, period);
  const double x = 2.0 * kPi * (local - kPeakHour) / period;
  // The series stands for a cosine and is used only within a quarter period of the peak; with the
  // shortest period that is about five hours either side of 14:00 local time.
  const double delay =
      std::fabs(x) < 1.57 ? kNightDelay + amplitude * (1.0 - x * x / 2.0 + x * x * x * x / 24.0) : kNightDelay;
  return kLightSpeed * slant * delay;
}

double TroposphereDelay(const Geodetic& at, const Direction& d) {
  // The elevation test also keeps the divisions by cos(zenith) below away from zero.
  if (at.height < kLowestHeight || at.height > kHighestHeight || d.elevation <= 0.0) return 0.0;
  // Places from -100 m up to 0 are treated as sea level.
  const double h = std::fmax(0.0, at.height);
  const double pressure = kSeaLevelPressure * std::pow(1.0 - 2.2557e-5 * h, 5.2568);
  const double temperature = kSeaLevelTemperature - kLapseRate * h + kKelvin;
  const double vapour =
      6.108 * kRelativeHumidity * std::exp((17.15 * temperature - 4684.0) / (temperature - 38.45));
  const double zenith = kPi / 2.0 - d.elevation;
  const double dry =
      0.0022768 * pressure / (1.0 - 0.00266 * std::cos(2.0 * at.latitude) - 0.00028 * h / 1e3) / std::cos(zenith);
  const double wet = 0.002277 * (1255.0 / temperature + 0.05) * vapour / std::cos(zenith);
  return dry + wet;
}

}  // namespace ostrel::gnss
