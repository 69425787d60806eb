/*
 * Puts the navigation engine into a known state for the guidance tests and feeds it synthetic
 * fixes. A test calls ResetGuidanceWorld first, then FeedFix, which turns north and east velocity
 * into speed and course, builds the fix in radians and runs both through ProcessNewFix. NorthOf
 * and EastOf supply positions a given distance apart.
 */
#include "tests/navigation/guidance_test_support.h"

#include <cmath>

#include "frame/device/alarms.h"
#include "frame/settings/settings_store.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/simulator.h"
#include "tests/navigation/nav_test_support.h"
#include "tests/navigation/waypoint_test_support.h"

namespace ostrel::nav_test {

void ResetGuidanceWorld() {
  StopSimulator();
  ResetNavigationWorld();
  ResetWaypointWorld();
  InstallNavigationTargetReceivers();
  InitNavigationState(2);
  ClearGoto();
  ClearBacktrack();
  ResetSettingsToFactory();
  ResetNavSolution();
  ResetAlarms();
  // Has to follow ResetNavigationWorld, which resets the GPS clock.
  SetClock(kTestWeek, kTestSeconds);
}

PositionFix MakeFix(double latDeg, double lonDeg, double seconds) {
  PositionFix fix{};
  fix.latitude = latDeg * kDeg;
  fix.longitude = lonDeg * kDeg;
  fix.week = kTestWeek;
  fix.secondsOfWeek = seconds;
  fix.fixMode = 3;
  fix.valid = 1;
  return fix;
}

void FeedFix(double latDeg, double lonDeg, double north, double east, double seconds) {
  VelocityRecord v{};
  v.north = north;
  v.east = east;
  v.speed = v.speedCopy = float(std::hypot(north, east));
  // With east as the first argument the course runs clockwise from north: north 0, east -5 gives
  // -pi/2, which the next line lifts to 3*pi/2.
  double course = std::atan2(east, north);
  if (course < 0) course += 2 * testing::kPi;
  v.course = v.courseCopy = float(course);
  ProcessNewFix(MakeFix(latDeg, lonDeg, seconds), FixHeader{}, v);
}

double NorthOf(double latDeg, double metres) { return latDeg + metres / testing::kEarthRadius / kDeg; }

// Parallels shrink with the cosine of the latitude, so at 60 degrees the same metres span twice
// the longitude they do at the equator.
double EastOf(double latDeg, double lonDeg, double metres) {
  return lonDeg + metres / (testing::kEarthRadius * std::cos(latDeg * kDeg)) / kDeg;
}

}  // namespace ostrel::nav_test
