// GPS satellites from their broadcast ephemerides: the user algorithm of the
// GPS interface document (IS-GPS-200) for the satellite's earth-fixed position and
// its clock correction (the polynomial and the relativistic term), and GPS
// time as week and seconds, which keeps the precision a carrier phase needs
// (a count of seconds since 1980 in one double would not).
#pragma once
#include <array>
#include <cstdint>

#include "frame/base/gps_time.h"
#include "navigation/almanac/gps_orbit_constants.h"

namespace ostrel::gnss {

// The constants the interface document fixes for the user algorithm (the
// earth's gravitational constant and rotation rate and the week's seconds
// come with the program's almanac and calendar).
inline constexpr double kLightSpeed = 299792458.0;         // m/s
inline constexpr double kRelativisticClock = -4.442807633e-10;  // s/m^(1/2)
inline constexpr double kL1Frequency = 1575.42e6;          // Hz
inline constexpr double kL1Wavelength = kLightSpeed / kL1Frequency;

// A GPS time: the week and the seconds into it.
struct GpsTime {
  int week = 0;
  double seconds = 0.0;
};

// a - b in seconds.
double SecondsBetween(const GpsTime& a, const GpsTime& b);
// t moved by seconds, the seconds brought back into the week.
GpsTime Later(const GpsTime& t, double seconds);

// One broadcast ephemeris: angles in radians, rates in radians a second,
// times in seconds of the week of `week`.
struct GpsEphemeris {
  int prn = 0;
  int week = 0;
  double toe = 0.0;   // ephemeris reference time
  double toc = 0.0;   // clock reference time
  double transmitTime = 0.0;  // seconds of week the data were sent
  double rootA = 0.0;
  double eccentricity = 0.0;
  double i0 = 0.0, omega0 = 0.0, omega = 0.0, m0 = 0.0;
  double deltaN = 0.0, omegaDot = 0.0, iDot = 0.0;
  double cuc = 0.0, cus = 0.0, crc = 0.0, crs = 0.0, cic = 0.0, cis = 0.0;
  double af0 = 0.0, af1 = 0.0, af2 = 0.0;
  double groupDelay = 0.0;  // Tgd, seconds
  int iode = 0, iodc = 0;
  int health = 0;
  int accuracy = 0;  // URA index
};

// The ionosphere parameters of the navigation message (Klobuchar model):
// alpha in seconds, s/semicircle, s/semicircle^2, s/semicircle^3; beta in
// seconds and so on.
struct KlobucharParameters {
  std::array<double, 4> alpha{};
  std::array<double, 4> beta{};
};

using Vector3 = std::array<double, 3>;

struct SatelliteState {
  Vector3 position{};  // metres, earth-fixed at the time asked for
  double clock = 0.0;  // satellite clock correction, seconds (without Tgd)
};

// The satellite at GPS time t (the signal's transmit time for a range).
SatelliteState SatelliteAt(const GpsEphemeris& e, const GpsTime& t);

// The eccentric anomaly of a mean anomaly (Kepler's equation).
double EccentricAnomaly(double meanAnomaly, double eccentricity);

}  // namespace ostrel::gnss
