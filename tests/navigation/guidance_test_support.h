// Shared set-up of the guidance, track and simulator suites: empty stores
// and track log, factory settings, the GPS clock set, no target, and the
// navigation engine's own receivers of the stores' notices.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"
#include "tests/support/maths_constants.h"

namespace ostrel::nav_test {

constexpr int16_t kTestWeek = 2000;
constexpr double kTestSeconds = 100000.0;
using testing::kDeg;

void ResetGuidanceWorld();
// A measured 3-D fix at latitude and longitude in degrees.
PositionFix MakeFix(double latDeg, double lonDeg, double seconds = kTestSeconds);
// Runs a fix with the given velocity (m/s) through the pipeline.
void FeedFix(double latDeg, double lonDeg, double north, double east, double seconds = kTestSeconds);
// The point `metres` north and `eastMetres` east of (latDeg, lonDeg), in
// degrees, on the navigation sphere.
double NorthOf(double latDeg, double metres);
double EastOf(double latDeg, double lonDeg, double metres);

}  // namespace ostrel::nav_test
