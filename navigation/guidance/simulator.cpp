/*
 * Stands in for a receiver by computing each fix from the one before. CreateSimulatorRoute stores
 * the mode, sets the simulation bit and picks a route to follow; RunSimulatorStep then chooses a
 * heading, moves the position by the elapsed time and feeds the result to the fix pipeline and the
 * navigation update. The variable sim carries heading, speed and steering offset from step to
 * step. StopSimulator clears the bits, hands back the fix the simulation started from and removes
 * the demonstration data.
 */
#include "navigation/guidance/simulator.h"

#include <cmath>
#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/window/tick_counter.h"
#include "geodesy/datums/ecef.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/fix/initial_fix_record.h"
#include "navigation/guidance/goto_target.h"
#include "frame/time/gps_clock.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/guidance/nav_update.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr double kNorthStep = 0.0007583247918259199;  // rad of arc, 4831.287 m
constexpr double kWestStep = 0.00050554986121728;     // rad of arc, 3220.858 m
constexpr double kLeastCosLatitude = 1e-3;  // about 89.94 degrees: keeps steps finite at the poles
constexpr double kLongestStep = 10.0;       // seconds
constexpr float kSteeringRange = 500.0f;    // metres
constexpr int16_t kSteeringSteps = 21;
constexpr float kSmallOffset = 0.0261799f;  // 1.5 degrees
constexpr float kLargeOffset = 0.0523599f;  // 3 degrees
constexpr const char* kSimNames[3] = {"SIM001  ", "SIM002  ", "SIM003  "};

struct SimulatorState {
  uint8_t mode = 0;
  float heading = kSimulatorAutoHeading;
  float speed = kSimulatorAutoSpeed;
  // Added to the bearing of the target while it is out of steering range; held until stepCounter
  // runs out.
  float steeringOffset = 0.0f;
  int16_t stepCounter = 0;
  // Taken when simulation starts and handed to the initial fix record when it stops.
  PositionFix savedFix{};
};

SimulatorState sim;

bool Simulating() { return (StatusFlags().load() & kStatusSimulation) != 0; }

double CosLatitude(double latitude) { return std::fmax(std::cos(latitude), kLeastCosLatitude); }

bool FindSimWaypoint(int k, int& slot) { return WaypointStore::FindByName(kSimNames[k], slot) != 0; }

// Undoes a partly stored set. It runs before any name is put into the index, so the index needs no
// repair.
void DeleteAdded(const int (&slots)[3], int added) {
  for (int k = 0; k < added; ++k) WaypointStore::Delete(slots[k]);
}

// The three demonstration waypoints and route 19 from the fix.
int BuildDemonstrationRoute(const PositionFix& fix) {
  CriticalSectionGuard lock(GlobalDataLock());
  for (int k = 0; k < 3; ++k) {
    int slot = 0;
    // CreateSimulatorRoute has just run RemoveSimulatorRoute, so a name found here is one that
    // call left in place. The result is 1 although no route is built.
    if (FindSimWaypoint(k, slot)) return 1;  // already there: leave the user's stores alone
  }
  WaypointRecord points[3]{};
  // The points form a right triangle: the first at the fix, the second north of it, the third west
  // of the second.
  points[0].latitude = points[1].latitude = fix.latitude;
  points[0].longitude = points[1].longitude = points[2].longitude = fix.longitude;
  points[1].latitude = points[2].latitude = fix.latitude + kNorthStep;
  // An arc to the west becomes a longitude difference by dividing by the cosine: at 60 degrees
  // latitude the difference is twice the arc.
  points[2].longitude = fix.longitude - kWestStep / CosLatitude(points[2].latitude);
  int slots[3] = {-1, -1, -1};
  for (int k = 0; k < 3; ++k) {
    std::memcpy(points[k].name, kSimNames[k], kWaypointNameLength);
    points[k].status = kWaypointInUse;
    slots[k] = WaypointStore::Add(points[k]);
    if (slots[k] < 0) {
      DeleteAdded(slots, k);
      return 0;
    }
  }
  // Names are indexed once all three waypoints are stored, so a failed attempt leaves no names
  // behind.
  for (int k = 0; k < 3; ++k) WaypointNameIndex::Insert(points[k].name, int16_t(slots[k]));
  RouteStore::ResetUnderConstruction(kSimulatorRoute);
  for (int k = 0; k < 3; ++k) {
    // The remainder closes the triangle: the legs run 0 to 1, 1 to 2 and 2 back to 0.
    const int a = slots[k], b = slots[(k + 1) % 3];
    LegRecord leg{};
    GreatCircle(points[k].latitude, points[k].longitude, points[(k + 1) % 3].latitude,
                points[(k + 1) % 3].longitude, leg.backBearing, leg.length, leg.bearing);
    RouteStore::AppendLeg(kSimulatorRoute, leg, {kRoutePointWaypoint, int16_t(a)}, {kRoutePointWaypoint, int16_t(b)});
  }
  RouteStore::Commit(kSimulatorRoute);
  RouteStore::SetActiveLeg(kSimulatorRoute, 0);
  ActivateRoute(kSimulatorRoute);
  return 1;
}

// The end waypoint of the target leg, restarting a finished route.
bool FindTargetPoint(WaypointRecord& target) {
  LegRecord leg{};
  RoutePointRef from{}, to{};
  int route = -1;
  // A Goto takes priority over the active route, as in the navigation update.
  if (!GetGotoLeg(leg, from, to)) {
    if (!GetActiveRoute(route)) return false;
    int j = 0;
    if (!RouteStore::GetActiveLeg(route, j)) return false;
    NavSolution s{};
    // The solution must belong to this route, since one published for another target says nothing
    // about it. Starting again at leg 0 lets the simulation go round the route repeatedly.
    if (GetNavSolution(s) && s.targetKind == route && s.arrived) {
      RouteStore::SetActiveLeg(route, 0);
      j = 0;
    }
    if (!RouteStore::GetLeg(route, j, leg, from, to)) return false;
  }
  return WaypointStore::Get(target, to.waypoint) != 0;
}

float NewSteeringOffset() {
  NavSolution s{};
  GetNavSolution(s);
  // One bit of the tick counter picks the side, left when it is 0. The larger offset goes to the
  // side the target lies on: with a left turn pending the choice is 3 degrees left or 1.5 right.
  // Without a solution, s stays zeroed and counts as a right turn.
  const bool even = ((ReadTickCounter() >> 8) & 1) == 0;
  if (even) return s.turnLeft ? -kLargeOffset : -kSmallOffset;
  return s.turnLeft ? kSmallOffset : kLargeOffset;
}

float SteeredHeading(const PositionFix& fix, const VelocityRecord& velocity) {
  WaypointRecord target{};
  // A chosen heading, or having no target to steer for, gives a straight course at the stored
  // heading.
  if (sim.mode == kSimulatorUserHeading || !FindTargetPoint(target)) return sim.heading;
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(fix.latitude, fix.longitude, target.latitude, target.longitude, back, distance, bearing);
  // Close to the target the offset is dropped, so the track leads straight to the point.
  if (distance <= kSteeringRange && velocity.valid) return bearing;
  // A new offset is drawn on every 21st step out of range, about 15 seconds at 700 ms a step.
  if (++sim.stepCounter >= kSteeringSteps) {
    sim.stepCounter = 0;
    sim.steeringOffset = NewSteeringOffset();
  }
  return bearing + sim.steeringOffset;
}

// Counts across the week change: from week 100, second 604,799 to week 101, second 1 is 604,800 -
// 604,798 = 2 seconds. A clock that stands still or runs back gives 0, as does NaN, which the
// negated test catches. The upper limit prevents a large jump after a pause.
double ElapsedSeconds(const PositionFix& fix, int16_t week, double seconds) {
  const double dt = double(week - fix.week) * kSecondsPerWeek + (seconds - fix.secondsOfWeek);
  if (!(dt > 0.0)) return 0.0;
  return std::fmin(dt, kLongestStep);
}

void MovePosition(PositionFix& fix, const VelocityRecord& v, double dt) {
  double latitude = fix.latitude + dt * v.north / kEarthMeanRadius;
  // A step over a pole is folded back, so 91 degrees becomes 89 and the latitude stays in range.
  if (latitude > kPi / 2) latitude = kPi - latitude;
  if (latitude < -kPi / 2) latitude = -kPi - latitude;
  double longitude = fix.longitude + dt * v.east / (kEarthMeanRadius * CosLatitude(latitude));
  if (longitude > kPi) longitude -= kTwoPi;
  if (longitude < -kPi) longitude += kTwoPi;
  fix.latitude = latitude;
  fix.longitude = longitude;
}

// The course over ground the pages, the logs and the PC link read: the
// heading within 0..2 pi, as a receiver reports it (a steered heading may
// lie just below 0 or beyond a whole turn).
float CourseOverGround(float heading) {
  double course = std::fmod(double(heading), kTwoPi);
  if (course < 0.0) course += kTwoPi;
  const float rounded = float(course);
  // A course just below a whole turn can round up to 2 pi as a float; it is reported as 0 to keep
  // the upper bound exclusive.
  return rounded < kTwoPiFloat ? rounded : 0.0f;
}

// Stamps the new time and fills in the quality data of a four-satellite fix. Position and height
// are left alone, so the move must be done before.
void FillSimulatedFix(PositionFix& fix, int16_t week, double seconds) {
  fix.secondsOfWeek = seconds;
  fix.week = week;
  fix.satellitesUsed = 4;
  fix.positionError = 0;
  std::memset(fix.satellites, 0, sizeof fix.satellites);
  for (uint8_t k = 0; k < 4; ++k) fix.satellites[k] = uint8_t(k + 1);
  fix.simulated = 255;
  fix.pdop = fix.hdop = fix.vdop = 2.0f;
  fix.fixMode = 3;
  fix.noHeight = 0;  // the simulator keeps the height it started from
  fix.differential = fix.sbas = 0;
  fix.reserved71[1] = 0;
  fix.valid = 1;
}

}  // namespace

int CreateSimulatorRoute(uint8_t mode, float speed, float heading, bool keepTargets) {
  sim.mode = mode;
  sim.heading = mode == kSimulatorUserHeading ? heading : kSimulatorAutoHeading;
  sim.speed = mode == kSimulatorUserHeading ? speed : kSimulatorAutoSpeed;
  // While simulation is on, a call just changes mode, heading and speed; route, saved fix and
  // pipeline stay as they are.
  if (Simulating()) return 1;
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) == 0) return 0;
  StatusFlags().fetch_or(kStatusSimulation);
  sim.savedFix = fix;
  ClearGoto();
  RemoveSimulatorRoute();
  StopRouteNavigation();
  if (!keepTargets) {
    // RemoveSimulatorRoute did not take this route for the demonstration, so it is kept and
    // followed from its first leg.
    if (GetRouteRecords()[kSimulatorRoute].inUse) {
      ActivateRoute(kSimulatorRoute);
      RouteStore::SetActiveLeg(kSimulatorRoute, 0);
    } else {
      sim.steeringOffset = 0.0f;
      sim.stepCounter = 0;
      if (BuildDemonstrationRoute(fix) == 0) {
        // The bit was set before the route was built and must be cleared again, or the steps would
        // count as simulation after a failed start.
        StatusFlags().fetch_and(~kStatusSimulation);
        return 0;
      }
    }
  }
  // Solutions and pipeline data from before the start must not mix with simulated ones.
  InvalidateNavSolution();
  ResetFixPipeline();
  return 1;
}

void RunSimulatorStep() {
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) == 0) return;
  VelocityRecord previous{};
  GetVelocity(previous);
  const float heading = SteeredHeading(fix, previous);
  VelocityRecord v{};
  v.north = sim.speed * std::cos(heading);
  v.east = sim.speed * std::sin(heading);
  v.speed = v.speedCopy = sim.speed;
  v.course = CourseOverGround(heading);
  // Keeps the unwrapped heading; the navigation update folds the difference from the bearing
  // itself.
  v.courseCopy = heading;
  v.valid = 1;
  int16_t week = 0;
  double seconds = 0;
  uint32_t ms = 0;
  GetGpsTimeExact(week, seconds, ms);
  // The elapsed time is measured from the old time in fix, so this must come before
  // FillSimulatedFix overwrites it.
  MovePosition(fix, v, ElapsedSeconds(fix, week, seconds));
  FillSimulatedFix(fix, week, seconds);
  EcefPoint ecef{};
  GeodeticToEcefWgs84(fix.latitude, fix.longitude, fix.height, ecef);
  ProcessNewFix(fix, FixHeader{ecef.x, ecef.y, ecef.z}, v);
  StatusFlags().fetch_or(kStatusReceiverPosition | 0x0004u);
  // Comes last because it reads the current fix and velocity back from the stores.
  UpdateNavigationOnFix();
}

void StopSimulator() {
  // Without this test a call outside simulation would overwrite the initial fix record with a
  // stale or empty savedFix.
  if (!Simulating()) return;
  InvalidateNavSolution();
  ResetFixPipeline();
  StatusFlags().fetch_and(~(kStatusSimulation | kStatusReceiverPosition));
  // The position entry and the elevation mode start again from where the
  // simulation started.
  SetInitialFixRecord(sim.savedFix);
  RemoveSimulatorRoute();
}

void RemoveSimulatorRoute() {
  CriticalSectionGuard lock(GlobalDataLock());
  int slots[3] = {-1, -1, -1};
  bool all = true, allInRoute = true;
  for (int k = 0; k < 3; ++k) {
    if (!FindSimWaypoint(k, slots[k])) {
      slots[k] = -1;
      all = false;
    } else if (!WaypointStore::IsInRoute(slots[k])) {
      allInRoute = false;
    }
  }
  // Route 19 is deleted only if all three waypoints exist and each is part of a route; otherwise
  // it may be the user's own. It goes before the waypoints, so that it no longer refers to them
  // when they are deleted.
  if (all && allInRoute && GetRouteRecords()[kSimulatorRoute].inUse) {
    RouteStore::Delete(kSimulatorRoute);
    StopRouteNavigation();
  }
  bool deleted = false;
  for (int slot : slots) {
    if (slot >= 0 && WaypointStore::Delete(slot)) deleted = true;
  }
  // One rebuild after the loop covers all the deletions.
  if (deleted) WaypointNameIndex::Rebuild();
}

}  // namespace ostrel
