// Degrees in radians by the program's own factor (kDegToRad), the way the
// geodesy tests hand their angles to it.
#pragma once
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::testing {

inline double Rad(double degrees) { return degrees * kDegToRad; }

}  // namespace ostrel::testing
