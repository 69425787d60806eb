// A good 3-D fix for tests that log at the receiver's position: stored as the
// current fix through the navigation store, with the GPS clock set to its
// time. Header only, so that the support library itself links no program
// library.
#pragma once
#include <cstdint>

#include "frame/time/gps_clock.h"
#include "geodesy/datums/ecef.h"
#include "navigation/track/fix_pipeline.h"

namespace ostrel::testing {

// Latitude and longitude in degrees, the time in GPS seconds of the week.
inline void StoreTestFix(double latitudeDegrees, double longitudeDegrees, double seconds, int16_t week) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  PositionFix fix{};
  fix.latitude = latitudeDegrees * kRadiansPerDegree;
  fix.longitude = longitudeDegrees * kRadiansPerDegree;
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

}  // namespace ostrel::testing
