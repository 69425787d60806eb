// The earth as the GPS interface document fixes it for the satellites'
// orbits: its gravitational constant and rotation rate. The almanac's mean
// motion and node rate, the receiver's and the PC link's almanac fields and
// the desktop's orbits from broadcast ephemerides all take these values.
#pragma once

namespace ostrel {

constexpr double kEarthGravitationalConstant = 3.986005e14;  // m^3/s^2
constexpr double kEarthRotationRate = 7.2921151467e-5;       // rad/s

}  // namespace ostrel
