/*
 * Turns the track ring into a stored route in stages that BuildFromTrack runs in order. The ring
 * is read newest first into two parallel lists, slots and Mercator positions. Each thinning stage
 * returns positions into the list it was given, and Compose maps them back to the ring.
 * SaveSelection then walks the chosen slots backwards, so the route runs from oldest to newest.
 * BuildSavedTrack is the entry: it adds the current fix and turns logging off meanwhile. Lengths
 * and tolerances here are in Mercator units, 50 to the metre.
 */
#include "navigation/track/track_saved_route.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "navigation/track/auto_track.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/route_store.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr double kShortStep2 = 250000.0;  // (10 m)^2 in Mercator units
constexpr int kSavedRoutePoints = 31;
constexpr int kTurnPointLimit = 1000;
constexpr int kThinnedPoints = 99;
constexpr int kGrowthRounds = 64;  // bounds the thinning whatever the track holds
constexpr double kMetresToMercator = 50.0;
constexpr double kLeastTolerance = 1.0;  // Mercator units; a length of 0 must not stall

double Dx(const MercatorPoint& a, const MercatorPoint& b) {
  return WrapMercatorX(int32_t(b.x - a.x));
}

double Length2(double dx, double dy) { return dx * dx + dy * dy; }

// The point joins the kept ones: it is far enough and turns enough.
struct TurnWalk {
  double spacing2, turnSize, turnRatio;
  bool hasReference = false;
  double refX = 0, refY = 0;

  bool Keeps(const MercatorPoint& k, const MercatorPoint& p, double stepX, double stepY) {
    const double offset2 = Length2(Dx(k, p), p.y - k.y);
    if (offset2 < spacing2) return false;
    // The first step that ends far enough from the kept point only sets the direction against
    // which later steps are compared; it is not kept itself.
    if (!hasReference) {
      hasReference = true;
      refX = stepX;
      refY = stepY;
      return false;
    }
    // A negative dot product means a turn of more than 90 degrees, which the squared sine below
    // could not tell from a gentle one.
    if (refX * stepX + refY * stepY < 0) return true;
    double ref2 = Length2(refX, refY);
    if (ref2 < kShortStep2) ref2 = 1.0;
    const double cross = refX * stepY - refY * stepX;
    const double sin2 = cross * cross / (ref2 * Length2(stepX, stepY));
    // With ThinToTurnPoints' first values, a point just at the spacing needs a squared sine of
    // 0.125, a turn of about 20.7 degrees. From about 1.77 spacings on, the ratio 0.04 decides,
    // about 11.5 degrees.
    return sin2 >= turnRatio && sin2 * offset2 >= turnSize;
  }
};

std::vector<MercatorPoint> Pick(const std::vector<MercatorPoint>& list, const std::vector<int>& positions) {
  std::vector<MercatorPoint> out;
  for (int p : positions) out.push_back(list[p]);
  return out;
}

// Translates positions in a thinned list into positions in the list before it: outer {0, 4, 9}
// with inner {0, 2} gives {0, 9}.
std::vector<int> Compose(const std::vector<int>& outer, const std::vector<int>& inner) {
  std::vector<int> out;
  for (int p : inner) out.push_back(outer[p]);
  return out;
}

std::vector<int> Identity(int n) {
  std::vector<int> out(n);
  for (int i = 0; i < n; ++i) out[i] = i;
  return out;
}

// Step 3: turn points of a long track, thinned until at most 99 remain.
std::vector<int> ThinToTurnPoints(const std::vector<MercatorPoint>& ring, double trackLength) {
  // The spacing starts at 0.2 percent of the track: 100 km is 5000000 units and gives 10000 units,
  // or 200 m.
  const double s = std::max(trackLength * 0.002, kLeastTolerance);
  double spacing2 = s * s, turnSize = spacing2 * 0.125, turnRatio = 0.04;
  std::vector<int> kept = SelectTurnPoints(ring, spacing2, turnSize, turnRatio, kTurnPointLimit);
  for (int round = 0; round < kGrowthRounds && int(kept.size()) > kThinnedPoints; ++round) {
    kept = Compose(kept, SelectTurnPoints(Pick(ring, kept), spacing2, turnSize, turnRatio, kTurnPointLimit));
    // Raised after each pass, so the first round repeats the starting values on the shorter list.
    // By the eighth round turnRatio is about 1.64, more than a squared sine can reach, and between
    // the ends only reversals are kept.
    spacing2 *= 2.0;
    turnRatio *= 1.7;
    turnSize *= 3.4;
  }
  return kept;
}

// Step 4: at most 31 points, preferring 26 or more.
std::vector<int> SimplifyToRoute(const std::vector<MercatorPoint>& list, double trackLength) {
  // More points start with a coarser tolerance: 99 points of a 100 km track give 1.693 * 10000
  // units, about 339 m.
  double t = std::max((list.size() * 0.007 + 1.0) * trackLength * 0.002, kLeastTolerance);
  std::vector<int> result = SimplifyTrackList(list, t * t);
  for (int round = 0; round < kGrowthRounds && int(result.size()) > kSavedRoutePoints; ++round) {
    t *= 1.5;
    result = SimplifyTrackList(list, t * t);
  }
  if (int(result.size()) < 26) {
    // After a growth round, 0.75 * 1.5 makes this 1.125 times the tolerance before it, a value
    // between the last two tried. The finer list is taken only if it still fits the route.
    std::vector<int> finer = SimplifyTrackList(list, t * 0.75 * t * 0.75);
    if (int(finer.size()) <= kSavedRoutePoints) result = finer;
  }
  if (int(result.size()) > kSavedRoutePoints) {  // not reached in practice; keeps the route legal
    // The first 30 positions and the last one make 31, so both ends of the track stay in the
    // route.
    const int last = result.back();
    result.resize(kSavedRoutePoints - 1);
    result.push_back(last);
  }
  return result;
}

int FirstFreeRoute() {
  CriticalSectionGuard lock(GlobalDataLock());
  for (int r = 0; r < kRouteCount; ++r) {
    if (!GetRouteRecords()[r].inUse) return r;
  }
  return -1;
}

bool FindNamePrefix(char (&prefix)[8]) {
  // Takes the first number whose prefix the name index does not find, so the waypoints of one save
  // share a prefix. If none of the 999 is free, SaveSelection stops before adding a waypoint.
  for (unsigned i = 1; i <= 999; ++i) {
    std::snprintf(prefix, sizeof prefix, "T%02uP", i);
    int p = 0;
    if (!WaypointNameIndex::FindByPrefix(prefix, p, 4)) return true;
  }
  return false;
}

void AppendCurrentFixAsPoint() {
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) == 0) return;
  CriticalSectionGuard lock(GlobalDataLock());
  track_log::Append(fix, GetTrackLog().length);
}

// Slots of the track, newest first, and their Mercator positions.
void ReadRing(std::vector<int>& slots, std::vector<MercatorPoint>& ring) {
  int16_t head = 0, count = 0;
  GetTrackHeadAndCount(head, count);
  for (int i = 0; i < count; ++i) {
    slots.push_back(TrackSlotBefore(head, i));
    ring.push_back(GetTrackPointMercator(slots.back()));
  }
}

int JoinIntoRoute(int route, const std::vector<int>& waypoints) {
  int legs = 0;
  for (size_t i = 1; i < waypoints.size(); ++i) {
    const RoutePointRef from{kRoutePointWaypoint, int16_t(waypoints[i - 1])};
    const RoutePointRef to{kRoutePointWaypoint, int16_t(waypoints[i])};
    legs += RouteStore::AppendLegBetween(route, from, to);
  }
  // Commit is called only when at least one leg was added; fewer than two waypoints give no legs
  // and the result 0.
  return legs > 0 && RouteStore::Commit(route) ? legs : 0;
}

int SaveSelection(int route, const std::vector<int>& slots) {
  char prefix[8] = {};
  if (!FindNamePrefix(prefix)) return 0;
  std::vector<int> waypoints;
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {  // oldest first
    const int w = CreateSavedTrackWaypoint(prefix, *it);
    // A slot that got no waypoint is passed over, and the route joins its neighbours directly.
    if (w >= 0 && w < kUserWaypointSlots) waypoints.push_back(w);
  }
  return JoinIntoRoute(route, waypoints) > 0 ? int(slots.size()) : 0;
}

int BuildFromTrack() {
  const double trackLength = double(GetTrackLog().length) * kMetresToMercator;
  const int route = FirstFreeRoute();
  std::vector<int> slots;
  std::vector<MercatorPoint> ring;
  ReadRing(slots, ring);
  const int n = int(slots.size());
  const int freeWaypoints = kUserWaypointSlots - WaypointNameIndex::Count();
  // Checked before anything is stored. A track of 500 points needs 31 free waypoint slots, one of
  // 12 points needs 12.
  if (route < 0 || n <= 1 || std::min(n, kSavedRoutePoints) > freeWaypoints) return 0;
  std::vector<int> chosen = Identity(n);
  // Up to 31 points are saved as they are, 32 to 99 are only simplified, and from 100 on the turn
  // points are picked first and simplified if 32 or more remain.
  if (n >= 100) chosen = ThinToTurnPoints(ring, trackLength);
  if (int(chosen.size()) >= 32) chosen = Compose(chosen, SimplifyToRoute(Pick(ring, chosen), trackLength));
  std::vector<int> chosenSlots;
  for (int p : chosen) chosenSlots.push_back(slots[p]);
  return SaveSelection(route, chosenSlots);
}

}  // namespace

double SegmentDistanceSquared(const MercatorPoint& p, const MercatorPoint& a, const MercatorPoint& b) {
  const double abx = Dx(a, b), aby = b.y - a.y;
  const double apx = Dx(a, p), apy = p.y - a.y;
  const double ab2 = Length2(abx, aby);
  const double along = abx * apx + aby * apy;
  // Nearest to a when the foot of the perpendicular falls before it, or when a and b practically
  // coincide, which also keeps ab2 from being a zero divisor below.
  if (ab2 < 0.0001 || along < 0) return Length2(apx, apy);
  if (along > ab2) return Length2(Dx(b, p), p.y - b.y);
  const double cross = abx * apy - aby * apx;
  // The squared cross product over the squared length is the squared perpendicular distance: a
  // (0,0), b (10,0) and p (4,3) give 900 / 100 = 9.
  return cross * cross / ab2;
}

bool SegmentHasOutlier(const std::vector<MercatorPoint>& list, int a, int i, double tol2) {
  for (int j = a + 1; j < i; ++j) {
    if (SegmentDistanceSquared(list[j], list[a], list[i]) > tol2) return true;
  }
  return false;
}

std::vector<int> SimplifyTrackList(const std::vector<MercatorPoint>& list, double tol2) {
  std::vector<int> out;
  const int n = int(list.size());
  if (n == 0) return out;
  out.push_back(0);
  int a = 0;
  for (int i = 1; i < n; ++i) {
    if (i - a > 1 && SegmentHasOutlier(list, a, i, tol2)) {
      // The segment from a to i - 1 passed on the round before, or has no points between its ends,
      // so ending it there leaves every dropped point within the tolerance.
      out.push_back(i - 1);
      a = i - 1;
    }
  }
  if (n > 1) out.push_back(n - 1);
  return out;
}

std::vector<int> SelectTurnPoints(const std::vector<MercatorPoint>& list, double spacing2, double turnSize,
                                  double turnRatio, int limit) {
  std::vector<int> kept;
  const int n = int(list.size());
  if (n == 0 || limit <= 0) return kept;
  kept.push_back(0);
  TurnWalk walk{spacing2, turnSize, turnRatio};
  int previous = 0;
  for (int i = 1; i < n && int(kept.size()) < limit; ++i) {
    const double stepX = Dx(list[previous], list[i]);
    const double stepY = list[i].y - list[previous].y;
    // A short step leaves previous where it is, so slow movement adds up until it exceeds 10 m and
    // then counts as one step with a usable direction.
    if (Length2(stepX, stepY) <= kShortStep2) continue;
    previous = i;
    // The last point is left to the line after the loop, which adds it once if the limit allows.
    if (i < n - 1 && walk.Keeps(list[kept.back()], list[i], stepX, stepY)) {
      kept.push_back(i);
      // The direction after a kept point has to be taken afresh, or the same turn would count
      // again.
      walk.hasReference = false;
    }
  }
  if (n > 1 && int(kept.size()) < limit && kept.back() != n - 1) kept.push_back(n - 1);
  return kept;
}

MercatorPoint GetTrackPointMercator(int slot) {
  TrackPoint point{};
  if (!GetTrackPoint(point, slot)) return {0, 0};
  return {double(point.mercatorX), double(point.mercatorY)};
}

int CreateSavedTrackWaypoint(const char* prefix, int slot) {
  TrackPoint point{};
  GetTrackPoint(point, slot);
  WaypointRecord record{};
  record.latitude = point.latitude;
  record.longitude = point.longitude;
  record.height = point.height;
  // Whole GPS seconds, the fraction cut off: week 2000 and 100.9 s give 1209600100.
  record.time = uint32_t(point.week) * uint32_t(kSecondsPerWeek) + uint32_t(point.secondsOfWeek);
  record.status = kWaypointInUse;
  // Held from the name search to the index entry, so another holder of the lock cannot take the
  // name in between.
  CriticalSectionGuard lock(GlobalDataLock());
  for (int number = 1; number <= 99; ++number) {
    char name[16] = {};
    std::snprintf(name, sizeof name, "%s%02d", prefix, number);
    int existing = 0;
    if (WaypointStore::FindByName(name, existing)) continue;
    std::memset(record.name, ' ', sizeof record.name);
    std::memcpy(record.name, name, std::min(std::strlen(name), sizeof record.name));
    TrimWaypointName(record.name);
    const int w = WaypointStore::Add(record);
    // The index gets the name only after the store has accepted the record; a failed Add ends the
    // search with its negative result.
    if (w >= 0) WaypointNameIndex::Insert(record.name, int16_t(w));
    return w;
  }
  return -1;
}

namespace track_log {

int BuildSavedTrack() {
  const int32_t mode = ReadSetting(setting::TrackMode);
  if (mode != 0) AppendCurrentFixAsPoint();
  // With TrackMode 0 LogFix turns down unforced fixes, which keeps the pipeline from overwriting
  // chosen slots before their waypoints are made. This comes after the mode was read, and the old
  // value is written back even when no route was built.
  WriteSetting(setting::TrackMode, int32_t{0});
  const int result = BuildFromTrack();
  WriteSetting(setting::TrackMode, mode);
  return result;
}

}  // namespace track_log
}  // namespace ostrel
