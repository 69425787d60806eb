// Numbers of geometry and units that many tests share: one definition, so
// that no test carries a differently rounded copy of its own.
#pragma once
#include <numbers>

namespace ostrel::testing {

inline constexpr double kPi = std::numbers::pi;
// Radians in one degree.
inline constexpr double kDeg = std::numbers::pi / 180.0;
// The mean radius of the Earth taken as a sphere, in metres.
inline constexpr double kEarthRadius = 6371000.0;
// Metres in one international foot.
inline constexpr double kFoot = 0.3048;

// Degrees in radians, as degrees * pi / 180 (which differs from
// degrees * kDeg in the last bit for about a quarter of all angles).
inline constexpr double Radians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace ostrel::testing
