/*
 * Turns the current fix and velocity into a navigation solution. Under the lock it finds the
 * target, steps over the legs already passed and gathers the results in a Guidance. After the lock
 * is released it works from that copy alone: BuildSolution derives the figures, FillSpeeds adds
 * the speeds and times, and the alarms and the published solution follow. Without a target it just
 * reports the cross-track alarm as off.
 */
#include "navigation/guidance/nav_update.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/device/alarms.h"
#include "navigation/guidance/arrival_alarm.h"
#include "frame/base/critical_section.h"
#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "frame/time/gps_clock.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr float kSlowestSpeed = 0.1028888888888889f;  // 0.2 knot
constexpr float kShortestEtaDistance = 20.0f;
constexpr float kNearLegDistance = static_cast<float>(10 * kMetresPerNauticalMile);

// The target and the leg being followed, gathered under the lock.
struct Guidance {
  int16_t kind = 0;  // route index, kNavTargetGoto, kNavTargetBacktrack
  int leg = 0;
  int legCount = 0;
  LegRecord record{};
  RoutePointRef from{}, to{};
  WaypointRecord start{}, end{};
  float distance = 0, bearing = 0, backToFix = 0;
  bool passed = false;
  std::vector<int> arrivals;
};

// Loads leg i of the target named by g.kind. A Goto has a single leg and ignores i; a backtrack
// also refreshes g.legCount, so callers see the count that belongs to the leg fetched.
bool FetchLeg(Guidance& g, int i) {
  if (g.kind == kNavTargetGoto) return GetGotoLeg(g.record, g.from, g.to) != 0;
  if (g.kind == kNavTargetBacktrack) {
    int16_t count = 0;
    const int ok = GetBacktrackLeg(i, g.record, g.from, g.to, count);
    g.legCount = count;
    return ok != 0;
  }
  return RouteStore::GetLeg(g.kind, i, g.record, g.from, g.to) != 0;
}

// Which target is followed and from which leg; false when there is none.
bool FindTarget(Guidance& g) {
  LegRecord leg{};
  RoutePointRef from{}, to{};
  int route = -1;
  // The order sets the priority: a Goto wins over a backtrack, and a backtrack over the active
  // route.
  if (GetGotoLeg(leg, from, to)) {
    g.kind = kNavTargetGoto;
    g.leg = 0;
    g.legCount = 1;
  } else if (GetBacktrackLegIndex(g.leg)) {
    g.kind = kNavTargetBacktrack;
  } else if (GetActiveRoute(route) && route < kRouteCount && GetRouteRecords()[route].inUse) {  // a damaged setting names no route
    g.kind = int16_t(route);
    g.legCount = GetRouteRecords()[route].legCount;
    if (!RouteStore::GetActiveLeg(route, g.leg)) return false;
  } else {
    return false;
  }
  return FetchLeg(g, g.leg);
}

// The fix lies beyond the bisector of the turn from this leg (back bearing
// b at the turn point) into the next (initial bearing n).
bool PassedTurn(float b, float n, float backToFix) {
  // An infinite angle would keep the loops below from ending, so an undefined bearing counts as
  // not passed.
  if (!std::isfinite(b) || !std::isfinite(n) || !std::isfinite(backToFix)) return false;
  double a = 0, z = 0;
  if (b < n) {
    if (n - b < kPi) { a = (b + n) / 2.0; z = b - kPi / 2; }
    else { a = b + kPi / 2; z = (b + n) / 2.0 - kPi; }
  } else {
    if (b - n < kPi) { a = b + kPi / 2; z = (b + n) / 2.0; }
    else { a = (b + n) / 2.0 + kPi; z = b - kPi / 2; }
  }
  while (z < a) z += kTwoPi;
  // The passed sector runs clockwise from a to z. Leg going north, next going east: b is 180 and n
  // is 90 degrees, so a = 270 and z = 135 + 360 = 495. A fix east of the turn point (90, becomes
  // 450) has passed; one south of it, still on the leg (180, becomes 540), has not.
  float x = backToFix;
  while (x < a) x = float(x + kTwoPi);
  return x <= z;
}

bool PassedLegEnd(Guidance& g) {
  // The last leg has no turn to bisect. A negative cosine means the fix lies more than 90 degrees
  // away from the direction back along the leg, beyond the perpendicular through its end.
  if (g.leg >= g.legCount - 1) return std::cos(double(g.backToFix) - g.record.backBearing) < 0;
  // The next leg is loaded into a copy, so g keeps the leg being measured.
  Guidance next = g;
  if (!FetchLeg(next, g.leg + 1)) return false;
  return PassedTurn(g.record.backBearing, next.record.bearing, g.backToFix);
}

// Stores the new leg number with the target before loading the leg, so the next fix starts from
// there. A Goto does not get here: its leg count of 1 ends the loop in FollowLegs first.
bool AdvanceLeg(Guidance& g) {
  const int next = g.leg + 1;
  if (g.kind == kNavTargetBacktrack) {
    if (!SetBacktrackLeg(next)) return false;
  } else if (g.kind >= 0) {
    RouteStore::SetActiveLegNoRefresh(g.kind, next);
  }
  g.leg = next;
  return FetchLeg(g, next);
}

void MeasureLeg(Guidance& g, const PositionFix& fix) {
  WaypointStore::Get(g.end, g.to.waypoint);
  GreatCircle(fix.latitude, fix.longitude, g.end.latitude, g.end.longitude, g.backToFix, g.distance, g.bearing);
  // ArrivalAlarmState supplies the radius compared with the distance, while ArrivalAlarmDistance
  // serves as the on/off switch. Arrivals are only collected here, because the alarms are raised
  // after the lock is released.
  const float radius = ReadSetting(setting::ArrivalAlarmState);
  if (ReadSetting(setting::ArrivalAlarmDistance) != 0 && g.distance < radius) g.arrivals.push_back(g.to.waypoint);
  g.passed = PassedLegEnd(g);
}

// Follows the legs, advancing past every turn point already passed.
void FollowLegs(Guidance& g, const PositionFix& fix) {
  // One fix can pass several short legs. Each round measures a leg before deciding, so a turn
  // point skipped this way can still add its arrival. The leg number grows by one per round, which
  // ends the loop at the last leg.
  for (;;) {
    MeasureLeg(g, fix);
    if (!g.passed || g.leg >= g.legCount - 1) break;
    // If the advance fails, this copy brings back the leg together with its measurements.
    Guidance before = g;
    if (!AdvanceLeg(g)) {
      g = before;
      break;
    }
  }
  // Looking at the next backtrack leg stored its ends; store this leg's again.
  if (g.kind == kNavTargetBacktrack && g.leg < g.legCount - 1 && FetchLeg(g, g.leg))
    WaypointStore::Get(g.end, g.to.waypoint);
  // The start point is not needed for measuring, so it is read once, for the leg finally chosen.
  WaypointStore::Get(g.start, g.from.waypoint);
}

// Folds an angle into the range above -pi up to pi. A bearing of 350 degrees on a course of 10
// gives 340, which becomes -20: a 20 degree turn to the left. Infinite input would never leave the
// loops and yields 0.
double WrapTurn(double turn) {
  if (!std::isfinite(turn)) return 0.0;
  while (turn > kPi) turn -= kTwoPi;
  while (turn <= -kPi) turn += kTwoPi;
  return turn;
}

// Needs distance, bearing and crossTrackError already set in s. Closing speed is 0 when the target
// lies more than 90 degrees off the course; when too slow or too near, the times and the speed
// along the leg stay 0.
void FillSpeeds(NavSolution& s, const VelocityRecord& v) {
  const double turn = WrapTurn(double(s.bearing) - v.courseCopy);
  s.turnLeft = turn < 0;
  s.turn = float(std::fabs(turn));
  s.closingSpeed = s.turn <= kPi / 2 ? float(std::cos(s.turn) * v.speed) : 0.0f;
  s.speedAlongLeg = s.eta = s.ete = 0.0f;
  if (s.closingSpeed < kSlowestSpeed || s.distance < kShortestEtaDistance) return;
  s.ete = s.distance / s.closingSpeed;
  // The arcsine gives the angle between the leg and the line to the destination. At 300 m off the
  // leg and 600 m away it is 30 degrees, so a 30 degree turn means moving parallel to the leg. The
  // cap keeps the arcsine defined.
  const double ratio = std::fmin(1.0, double(s.crossTrackError) / s.distance);
  s.speedAlongLeg = float(std::cos(s.turn - std::asin(ratio)) * v.speed);
  // At this point ete is already set and stays, while eta remains 0.
  if (s.speedAlongLeg < kSlowestSpeed) return;
  int16_t week = 0;
  double seconds = 0;
  uint32_t ms = 0;
  GetGpsTimeExact(week, seconds, ms);
  // The arrival time is a second of the week and wraps: 604,700 plus 200 gives 100 in the next
  // week.
  double eta = seconds + s.ete;
  while (eta > kSecondsPerWeek) eta -= kSecondsPerWeek;
  s.eta = float(eta);
}

NavSolution BuildSolution(const Guidance& g, const PositionFix& fix, const VelocityRecord& v) {
  NavSolution s{};
  s.fixLatitude = fix.latitude;
  s.fixLongitude = fix.longitude;
  s.fixWeek = fix.week;
  s.fixSeconds = fix.secondsOfWeek;
  s.targetKind = g.kind;
  s.legIndex = int16_t(g.leg);
  s.startLatitude = g.start.latitude;
  s.startLongitude = g.start.longitude;
  std::memcpy(s.destinationName, g.end.name, sizeof s.destinationName);
  s.destinationLatitude = g.end.latitude;
  s.destinationLongitude = g.end.longitude;
  s.destinationIcon = g.end.icon;
  s.desiredTrack = g.record.bearing;
  s.distance = g.distance;
  s.bearing = g.bearing;
  // Sine of the angle at the leg's end between the leg and the line to the fix. It is positive to
  // the left: on a leg going north the way back is 180 degrees, and a fix to the west at 270 gives
  // sin 90 = 1.
  const double side = std::sin(double(g.backToFix) - g.record.backBearing);
  // Spherical right triangle: 1000 m from the end and 30 degrees off the leg gives about 500 m.
  // The result has no sign; leftOfLeg carries the side.
  s.crossTrackError = float(kEarthMeanRadius * std::asin(std::fmin(1.0, std::sin(g.distance / kEarthMeanRadius) *
                                                                          std::fabs(side))));
  s.leftOfLeg = side > 0;
  FillSpeeds(s, v);
  s.legEndPassed = g.passed;
  s.sideMatchesPassed = s.leftOfLeg == s.legEndPassed;
  s.within152m = s.distance < 152.4f;
  s.within61m = s.distance < 60.96f;
  // Passing the end of an earlier leg is not arrival; g.passed can still be true there when the
  // next leg could not be loaded.
  s.arrived = g.passed && g.leg >= g.legCount - 1;
  s.nearLeg = s.crossTrackError < kNearLegDistance && s.distance < g.record.length + kNearLegDistance;
  return s;
}

void RaiseCrossTrackAlarm(const NavSolution& s) {
  if (ReadSetting(setting::XteAlarmDistance) != 0) {
    // XteAlarmState holds the limit that the error is compared with; XteAlarmDistance switches the
    // alarm on.
    RaiseXteAlarm(s.crossTrackError > ReadSetting(setting::XteAlarmState));
  } else {
    RaiseXteAlarm(false);
  }
}

}  // namespace

void UpdateNavigationOnFix() {
  PositionFix fix{};
  FixHeader header{};
  VelocityRecord velocity{};
  if (GetCurrentFix(fix, header) == 0 || GetVelocity(velocity) == 0) return;
  Guidance g;
  uint32_t generation = 0;
  bool haveTarget = false;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    // Read in the same locked section as the target, so the number belongs to exactly the target
    // the solution is computed for.
    generation = NavTargetGeneration();
    haveTarget = FindTarget(g);
    if (haveTarget) FollowLegs(g, fix);
  }
  if (!haveTarget) {
    RaiseXteAlarm(false);
    return;
  }
  for (int w : g.arrivals) RaiseArrivalAlarm(w);
  const NavSolution solution = BuildSolution(g, fix, velocity);
  RaiseCrossTrackAlarm(solution);
  PublishNavSolution(solution, generation);
}

}  // namespace ostrel
