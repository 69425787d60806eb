/*
 * Picks points from the track log by distance, marks them by ring slot and treats the stretches
 * between them as legs. Starting marks the points, ends the Goto and the route and produces leg 0;
 * asking for a leg walks the ring to find its ends and stores them as temporary waypoints. The
 * marks and flags are shared under GlobalDataLock, while the leg index and the direction live in
 * the settings. Public functions call one another with that lock held, so it must allow re-entry
 * by the same thread.
 */
#include "navigation/guidance/backtrack.h"

#include <cstdio>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "geodesy/earth/quick_distance.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/guidance/goto_target.h"
#include "frame/time/gps_clock.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/track/track_log.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

// The marks are indexed by ring slot, not by age, and trackHead and trackCount are the values
// taken at the start. They fit the log only while its slots keep their points.
struct BacktrackState {
  uint8_t selected[kTrackPoints];
  int16_t trackCount;
  int16_t trackHead;
  int16_t selectedCount;  // selected points after the head
  uint8_t active;
  uint8_t arrived;
  int16_t overlayRefresh;
  bool trackTurnedOff;  // this backtrack set TrackMode to 0
};

BacktrackState state{};  // under GlobalDataLock

// Walks from the newest point to older ones and marks those far enough from the last marked one.
// The head is marked but not counted, so the result is 0 when no point lies beyond the spacing.
int SelectPoints() {
  std::memset(state.selected, 0, sizeof state.selected);
  state.selected[state.trackHead] = 1;
  TrackPoint reference{};
  GetTrackPoint(reference, state.trackHead);
  int selected = 0;
  for (int back = 1; back < state.trackCount; ++back) {
    const int slot = TrackSlotBefore(state.trackHead, back);
    TrackPoint p{};
    GetTrackPoint(p, slot);
    // Measuring from the last marked point lets short steps add up: with points every 10 m on a
    // straight line, those at 20 m and 40 m from the head are marked.
    if (QuickDistance(reference.latitude, reference.longitude, p.latitude, p.longitude) > kBacktrackSpacing) {
      state.selected[slot] = 1;
      reference = p;
      ++selected;
    }
  }
  return selected;
}

// With logging already off nothing is written, so a second start during a backtrack keeps the
// saved mode: 2 is saved once and not overwritten by 0.
void TurnTrackOff() {
  const int32_t mode = ReadSetting(setting::TrackMode);
  if (mode == 0) return;
  WriteSetting(setting::SavedTrackMode, mode);
  WriteSetting(setting::TrackMode, int32_t{0});
  state.trackTurnedOff = true;
}

// The mode comes back only if the backtrack turned it off and it is still 0; a mode chosen
// meanwhile stays.
void RestoreTrackMode() {
  if (state.trackTurnedOff && ReadSetting(setting::TrackMode) == 0)
    WriteSetting(setting::TrackMode, ReadSetting(setting::SavedTrackMode));
  state.trackTurnedOff = false;
}

// The start and end slots of leg i, walking the ring in travel direction.
void FindLegEnds(int i, int& start, int& end) {
  const bool reverse = ReadSetting(setting::BacktrackActive) == 1;
  const int step = reverse ? 1 : -1;  // slots back per step
  int slot = reverse ? state.trackHead : TrackSlotBefore(state.trackHead, state.trackCount - 1);
  start = end = slot;
  // Counts marked slots met after the first one; number i ends the leg and the one before it
  // starts it. In reverse with slots 10 (head), 7 and 3 marked, leg 0 is 10 to 7; for leg 1, slot
  // 7 becomes the start and slot 3 the end.
  int met = -1;
  for (int n = 1; n < state.trackCount && met < i; ++n) {
    slot = TrackSlotBefore(slot, step);
    if (!state.selected[slot]) continue;
    if (++met == i) {
      end = slot;
    } else {
      start = slot;
    }
  }
}

void StoreLegWaypoint(int index, const char* name, const TrackPoint& p, uint32_t time) {
  // The name field is fixed-width: a shorter name is padded with zeros, so
  // that no byte past its end reaches the store or MEMORY.DAT.
  WaypointRecord record{};
  std::memcpy(record.name, name, strnlen(name, sizeof record.name));
  record.latitude = p.latitude;
  record.longitude = p.longitude;
  record.time = time;
  WaypointStore::Put(record, index);
}

}  // namespace

int StartBacktrack(int reverse) {
  CriticalSectionGuard lock(GlobalDataLock());
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  // A leg needs two points.
  if (count < 2) {
    ClearBacktrack();
    return 0;
  }
  TurnTrackOff();
  state.trackHead = head;
  state.trackCount = count;
  WriteSetting(setting::BacktrackLeg, int16_t{0});
  state.selectedCount = int16_t(SelectPoints());
  if (state.selectedCount == 0) {
    state.active = state.arrived = 0;
    RestoreTrackMode();  // nothing to follow: logging goes on as before
    return 0;
  }
  // Goto and route end only here, so a start that finds nothing to follow leaves them running.
  ClearGoto();
  StopRouteNavigation();
  // Must be set before GetBacktrackLeg below, which refuses every leg while backtrack is inactive.
  state.active = 1;
  state.arrived = 0;
  state.overlayRefresh = 1;
  if (reverse) WriteSetting(setting::BacktrackActive, uint8_t{1});
  LegRecord leg{};
  RoutePointRef from{}, to{};
  int16_t legs = 0;
  // Called for its effect of storing the two leg waypoints; the values it returns are dropped.
  GetBacktrackLeg(0, leg, from, to, legs);
  InvalidateNavSolution();
  return 1;
}

namespace {

// The ends of leg i and its great-circle leg; under GlobalDataLock.
bool LegGeometry(int i, LegRecord& leg, TrackPoint& start, TrackPoint& end) {
  if (!state.active || i < 0 || i >= state.selectedCount) return false;
  int startSlot = 0, endSlot = 0;
  FindLegEnds(i, startSlot, endSlot);
  GetTrackPoint(start, startSlot);
  GetTrackPoint(end, endSlot);
  GreatCircle(start.latitude, start.longitude, end.latitude, end.longitude, leg.backBearing, leg.length, leg.bearing);
  return true;
}

}  // namespace

// Besides returning the leg this rewrites both temporary waypoints and may set the arrived flag,
// so use PeekBacktrackLeg for a leg that is not being followed. On 0 the outputs are untouched.
int GetBacktrackLeg(int i, LegRecord& leg, RoutePointRef& from, RoutePointRef& to, int16_t& count) {
  CriticalSectionGuard lock(GlobalDataLock());
  TrackPoint start{}, end{};
  if (!LegGeometry(i, leg, start, end)) return 0;
  count = state.selectedCount;
  const int remaining = state.selectedCount - i;
  NavSolution solution{};
  GetNavSolution(solution);
  // Arrival needs the last leg, where remaining is 1 (leg 4 of 5), and legEndPassed in the
  // solution. The flag then stays set until backtrack is started, cleared or restored.
  if (!state.arrived && solution.legEndPassed && remaining < 2) {
    state.arrived = 1;
    state.overlayRefresh = 1;
  }
  char endName[16] = {};
  // The number counts the legs left, this one included: with 12 selected points leg 0 ends at
  // BP0012 and leg 11 at BP0001.
  std::snprintf(endName, sizeof endName, "BP%04i", remaining);
  const uint32_t time = GpsTimeStampNow();
  StoreLegWaypoint(kBacktrackStartWaypoint, "BACK-SRC", start, time);
  StoreLegWaypoint(kBacktrackEndWaypoint, state.arrived ? "ARRIVED " : endName, end, time);
  from = {kRoutePointWaypoint, kBacktrackStartWaypoint};
  to = {kRoutePointWaypoint, kBacktrackEndWaypoint};
  SetRouteMembership(kBacktrackStartWaypoint, kBacktrackMembership);
  SetRouteMembership(kBacktrackEndWaypoint, kBacktrackMembership);
  return 1;
}

int PeekBacktrackLeg(int i, LegRecord& leg, double& startLatitude, double& startLongitude, int16_t& count) {
  CriticalSectionGuard lock(GlobalDataLock());
  TrackPoint start{}, end{};
  if (!LegGeometry(i, leg, start, end)) return 0;
  count = state.selectedCount;
  startLatitude = start.latitude;
  startLongitude = start.longitude;
  return 1;
}

bool IsBacktrackRunning() {
  CriticalSectionGuard lock(GlobalDataLock());
  return state.active != 0;
}

// Also called by StartBacktrack and StartGoto, with the lock already held. The marks and counts
// stay in the state; it is the active flag that makes LegGeometry refuse them.
void ClearBacktrack() {
  {
    CriticalSectionGuard lock(GlobalDataLock());
    state.active = state.arrived = 0;
    RestoreTrackMode();
    WriteSetting(setting::BacktrackLeg, int16_t{0});
    ClearRouteMembership(kBacktrackStartWaypoint, kBacktrackMembership);
    ClearRouteMembership(kBacktrackEndWaypoint, kBacktrackMembership);
  }
  RequestMapRefresh(kMapRefreshWaypoints);
  RequestMapRefresh(kMapRefreshFull);
  InvalidateNavSolution();
}

int SetBacktrackLeg(int i) {
  CriticalSectionGuard lock(GlobalDataLock());
  state.overlayRefresh = 1;
  // A refused index leaves the stored leg alone, so stepping past the last of 5 legs (index 5)
  // gives 0 and leg 4 stays current.
  if (i < 0 || i >= state.selectedCount) return 0;
  WriteSetting(setting::BacktrackLeg, int16_t(i));
  return 1;
}

// On 0 the index is not written; GetDestinationWaypoint then goes on to the route.
int GetBacktrackLegIndex(int& i) {
  CriticalSectionGuard lock(GlobalDataLock());
  if (!state.active) return 0;
  i = ReadSetting(setting::BacktrackLeg);
  return 1;
}

BacktrackSnapshot SaveBacktrack() {
  CriticalSectionGuard lock(GlobalDataLock());
  BacktrackSnapshot saved;
  // The default snapshot has running 0, which RestoreBacktrack refuses.
  if (!state.active) return saved;
  saved.running = 1;
  saved.arrived = state.arrived;
  saved.reverse = ReadSetting(setting::BacktrackActive);
  saved.leg = ReadSetting(setting::BacktrackLeg);
  saved.trackHead = state.trackHead;
  saved.trackCount = state.trackCount;
  saved.selectedCount = state.selectedCount;
  // Slot marks are copied, not coordinates; the points themselves are read from the track log
  // again after a restore.
  saved.selected.assign(state.selected, state.selected + kTrackPoints);
  return saved;
}

bool RestoreBacktrack(const BacktrackSnapshot& saved) {
  // The size test protects the copy below, which reads kTrackPoints bytes from the vector.
  if (!saved.running || saved.selected.size() != size_t(kTrackPoints)) return false;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    std::memcpy(state.selected, saved.selected.data(), sizeof state.selected);
    state.trackHead = saved.trackHead;
    state.trackCount = saved.trackCount;
    state.selectedCount = saved.selectedCount;
    state.arrived = saved.arrived;
    state.active = 1;
    state.overlayRefresh = 1;
    TurnTrackOff();
    // Direction and leg go into the settings before the leg is fetched, because FindLegEnds reads
    // the direction from there.
    WriteSetting(setting::BacktrackActive, saved.reverse);
    WriteSetting(setting::BacktrackLeg, saved.leg);
    LegRecord leg{};
    RoutePointRef from{}, to{};
    int16_t count = 0;
    GetBacktrackLeg(saved.leg, leg, from, to, count);
  }
  RequestMapRefresh(kMapRefreshWaypoints);
  RequestMapRefresh(kMapRefreshFull);
  InvalidateNavSolution();
  return true;
}

// Reading and clearing under one lock keeps a refresh requested in between from being lost.
int16_t TakeBacktrackOverlayRefresh() {
  CriticalSectionGuard lock(GlobalDataLock());
  const int16_t word = state.overlayRefresh;
  state.overlayRefresh = 0;
  return word;
}

}  // namespace ostrel
