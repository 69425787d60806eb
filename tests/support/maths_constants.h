// Numbers of geometry and units that many tests share: one definition, so
// that no test carries a differently rounded copy of its own.
#pragma once
#include <cstdint>
#include <numbers>
#include <string>

namespace ostrel::testing {

inline constexpr double kPi = std::numbers::pi;
// Pi as the GPS interface document fixes it for scaling semicircles to
// radians; the receiver's almanac and ephemeris angles use this rounding.
inline constexpr double kGpsPi = 3.1415926535898;
// Radians in one degree.
inline constexpr double kDeg = std::numbers::pi / 180.0;
// The mean radius of the Earth taken as a sphere, in metres.
inline constexpr double kEarthRadius = 6371000.0;
// Metres in one degree of a great circle on that sphere (about 111195).
inline constexpr double kMetresPerDegree = kEarthRadius * kDeg;
// Metres in one international foot, and in one US survey foot.
inline constexpr double kFoot = 0.3048;
inline constexpr double kSurveyFoot = 1200.0 / 3937.0;
// Seconds in one GPS week; an int as the literal 604800 is, so that integer
// sums stay integer (write double(kSecondsPerWeek) in double arithmetic).
inline constexpr int32_t kSecondsPerWeek = 604800;

// Degrees in radians, as degrees * pi / 180 (which differs from
// degrees * kDeg in the last bit for about a quarter of all angles).
inline constexpr double Radians(double degrees) { return degrees * kPi / 180.0; }
// Radians in degrees, as radians * 180 / pi.
inline constexpr double Degrees(double radians) { return radians * 180.0 / kPi; }

// The sphere of kEarthRadius as GeographicLib's GeodSolve takes it ("-e A F")
// and as PROJ's geod does ("+a=A +b=A").
inline std::string EarthSphereForGeodSolve() { return "-e " + std::to_string(long(kEarthRadius)) + " 0"; }
inline std::string EarthSphereForGeod() {
  const std::string metres = std::to_string(long(kEarthRadius));
  return "+a=" + metres + " +b=" + metres;
}

}  // namespace ostrel::testing
