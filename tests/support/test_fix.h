// The current fix of the tests and benchmarks: a good 3-D fix for those that
// log at the receiver's position, stored through the navigation store with
// the GPS clock set to its time; and a bare position fix for those that only
// place the map's marker. Header only, so that the support library itself
// links no program library.
#pragma once
#include <cstdint>

#include "frame/time/gps_clock.h"
#include "geodesy/datums/ecef.h"
#include "navigation/track/fix_pipeline.h"
#include "tests/support/maths_constants.h"

namespace ostrel::testing {

// Latitude and longitude in degrees, the time in GPS seconds of the week.
inline void StoreTestFix(double latitudeDegrees, double longitudeDegrees, double seconds, int16_t week) {
  PositionFix fix{};
  fix.latitude = latitudeDegrees * kDeg;
  fix.longitude = longitudeDegrees * kDeg;
  fix.secondsOfWeek = seconds;
  fix.week = week;
  fix.pdop = 1.5f;
  fix.hdop = 0.75f;
  fix.vdop = 1.25f;
  fix.satellitesUsed = 9;
  fix.positionError = 3;
  fix.fixMode = 3;
  fix.valid = 1;
  EcefPoint ecef{};
  GeodeticToEcefWgs84(fix.latitude, fix.longitude, 0.0f, ecef);
  SetCurrentFix(fix, FixHeader{ecef.x, ecef.y, ecef.z}, false);
  SetGpsClock(seconds, week);
}

// A valid 3-D fix at a position (degrees) and nothing else (no time, no
// accuracy, no header), stored as the current fix.
inline void StorePositionFix(double longitudeDegrees, double latitudeDegrees) {
  PositionFix fix{};
  fix.latitude = latitudeDegrees * kDeg;
  fix.longitude = longitudeDegrees * kDeg;
  fix.fixMode = 3;
  fix.valid = 1;
  SetCurrentFix(fix, FixHeader{}, false);
}

}  // namespace ostrel::testing
