// Constants shared by the geodesy code: the WGS 84 ellipsoid, angle units and
// the radius of the sphere used for quick distances. Each is named once here.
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

// WGS 84 as the ECEF conversions use it (the values are the system's own,
// written out rather than derived).
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84InverseFlattening = 298.257223563;
constexpr double kWgs84B = 6356752.3142;
constexpr double kWgs84E2 = 0.00669437999013;
constexpr double kWgs84OneMinusE2 = 0.99330562000987;
constexpr double kWgs84AE2 = 42697.67270710779;          // a e²
constexpr double kWgs84SecondEccB = 42841.31151296818;   // e² / (1 - e²) b

// Mean earth radius of the quick distance and the great-circle helpers.
constexpr double kEarthMeanRadius = 6371000.0;

}  // namespace ostrel
