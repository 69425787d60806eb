// The program's angle and earth constants: pi and its parts, the angle
// units, the WGS 84 ellipsoid and the radius of the sphere of the quick
// distances and the navigation maths. Geodesy is the lowest layer that
// uses them; every layer above takes them from here and names none again.
// Inside this header the names are qualified: a file may declare a kPi of
// its own in an unnamed namespace before it includes this one.
#pragma once

namespace ostrel {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kArcSecondToRad = 4.848136811095368e-6;
constexpr double kRadToArcSecond = 206264.80624709636;
constexpr double kArcSecondsPerDegree = 3600.0;

// Degrees to radians and back as x * pi / 180 and x * 180 / pi, rounded
// twice. The map search, the bearing box, the nearest search, the map scale
// and the sprite art convert so; for about a quarter of all angles the
// result differs in the last bit from x * kDegToRad, and what they store,
// sort and compare keeps their arithmetic. New code multiplies by
// kDegToRad or kRadToDeg.
constexpr double DegreesToRadians(double degrees) { return degrees * ostrel::kPi / 180.0; }
constexpr double RadiansToDegrees(double radians) { return radians * 180.0 / ostrel::kPi; }

// The float twins of the single-precision paths: each is its double value
// rounded to float once, so a float compared or stored with it is judged
// against the same number everywhere.
constexpr float kPiFloat = static_cast<float>(ostrel::kPi);
constexpr float kHalfPiFloat = static_cast<float>(ostrel::kHalfPi);
constexpr float kTwoPiFloat = static_cast<float>(ostrel::kTwoPi);

// Pi as the GPS broadcast almanac defines it for its semicircles: the
// receiver's almanac is scaled with this value, not with kPi.
constexpr double kGpsPi = 3.1415926535898;
// The sector arcs' factor, to five digits: their end pixels are placed with
// it, so a full-precision factor would move some of them by one.
constexpr double kDegToRadFiveDigits = 0.017453;

// WGS 84 as the ECEF conversions use it (the values are the system's own,
// written out rather than derived).
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84InverseFlattening = 298.257223563;
constexpr double kWgs84B = 6356752.3142;
constexpr double kWgs84E2 = 0.00669437999013;
constexpr double kWgs84OneMinusE2 = 0.99330562000987;
constexpr double kWgs84AE2 = 42697.67270710779;          // a e²
constexpr double kWgs84SecondEccB = 42841.31151296818;   // e² / (1 - e²) b

// Mean earth radius (metres) of the quick distance, the great-circle
// helpers and every other spherical computation of the program.
constexpr double kEarthMeanRadius = 6371000.0;
constexpr double kEarthMeanRadiusInverse = 1.0 / ostrel::kEarthMeanRadius;

}  // namespace ostrel
