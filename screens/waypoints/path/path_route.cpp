/*
 * Turns the drawn path into stored waypoints and a route that links them. The popup first asks for
 * a free route, room and a name prefix, then calls SavePathToRoute, which fills the elevations,
 * stores the points one by one and builds the legs. Path points hold longitude before latitude in
 * degrees, while waypoint records hold radians.
 */
#include "screens/waypoints/path/path_route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/base/critical_section.h"
#include "frame/base/gps_time.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "mapview/view/map_view_record.h"
#include "navigation/fix/position_fix.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "screens/nav/profile/elevation_profile.h"
#include "mapview/screen/overlay_point_list.h"

namespace ostrel {
namespace {

constexpr int kLastPrefixNumber = 99;
constexpr int kLastNameNumber = 99;

// Sums the results of Get, which is a count as long as Get gives 1 for a stored record and 0 for
// an empty slot.
int StoredUserWaypoints() {
  int n = 0;
  WaypointRecord record{};
  for (int i = 0; i < kUserWaypointSlots; ++i) n += WaypointStore::Get(record, i);
  return n;
}

bool NameTaken(const char* name, int n) {
  int position = 0;
  return WaypointNameIndex::FindByPrefix(name, position, n);
}

}  // namespace

int FindFreeRouteSlot() {
  CriticalSectionGuard lock(GlobalDataLock());
  for (int r = 0; r < kRouteCount; ++r) {
    if (GetRouteRecords()[size_t(r)].inUse == 0) return r;
  }
  return -1;
}

bool HasRoomForPathWaypoints() { return PathPointCount() <= kUserWaypointSlots - StoredUserWaypoints(); }

bool FindPathNamePrefix(char (&prefix)[5]) {
  for (int n = 1; n <= kLastPrefixNumber; ++n) {
    // For n = 7 this gives "P07T", which with its ending zero fills the five bytes exactly.
    std::snprintf(prefix, sizeof prefix, "P%02uT", unsigned(n));
    if (!NameTaken(prefix, 4)) return true;
  }
  prefix[0] = '\0';
  return false;
}

int16_t GetDefaultPathElevation() {
  const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
  double lat = PathPoints()[0][1] * kDegToRad, lon = PathPoints()[0][0] * kDegToRad;
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, lat, lon);
  // A height of 250.9 over a geoid height of 48.2 gives 202.7, stored as 202. The clamp keeps the
  // value within int16_t, and a result that is not finite becomes 0.
  const double h = double(cursor.Fix.height) - GeoidHeight(lat, lon);
  return int16_t(std::isfinite(h) ? std::clamp(h, -32767.0, 32767.0) : 0.0);
}

void FillPathElevations() {
  const int count = PathPointCount();
  if (count <= 0 || !PathBuffersOpen()) return;
  const int16_t fallback = GetDefaultPathElevation();
  int16_t* elevations = PathElevations();
  for (int i = 0; i < count; ++i) elevations[i] = fallback;
  int16_t values[kPathPointLimit];
  if (ElevationProfile::LayerElevations(&PathPoints()[0][0], uint32_t(count), values) == 0) return;
  int16_t last = fallback;
  // With a fallback of 90, layer values of none, 120, none, 130 become 90, 120, 120, 130.
  for (int i = 0; i < count; ++i) {
    if (values[i] != kProfileNoElevation) last = values[i];
    elevations[i] = last;
  }
}

int StorePathWaypoint(WaypointRecord record, const char (&prefix)[5]) {
  // Held from the name search to the index entry, so no other holder of this lock can take the
  // same name or slot in between.
  CriticalSectionGuard lock(GlobalDataLock());
  for (int m = 1; m <= kLastNameNumber; ++m) {
    char name[kWaypointNameLength + 1];
    std::snprintf(name, sizeof name, "%.4s%02u", prefix, unsigned(m));
    if (NameTaken(name, kWaypointNameLength)) continue;
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name, std::strlen(name));
    const int slot = WaypointStore::Add(record);
    if (slot < 0) return -1;
    if (!WaypointNameIndex::Insert(record.name, int16_t(slot))) {
      // Takes the record back out, so no stored waypoint is left without an index entry.
      WaypointStore::Delete(slot);
      return -1;
    }
    return slot;
  }
  return -1;
}

int SavePathToRoute(int route, const char (&prefix)[5]) {
  if (route < 0 || route >= kRouteCount || !PathBuffersOpen()) return 0;
  PositionFix fix{};
  FixHeader header{};
  GetCurrentFix(fix, header);
  FillPathElevations();
  // Whole seconds since week 0: week 2, second 100.7 gives 1209700.
  const uint32_t stamp = uint32_t(int64_t(fix.week) * kSecondsPerWeek + int64_t(fix.secondsOfWeek));
  int16_t slots[kPathPointLimit];
  int stored = 0;
  for (int i = 0; i < PathPointCount(); ++i) {
    WaypointRecord record{};
    record.latitude = PathPoints()[i][1] * kDegToRad;
    record.longitude = PathPoints()[i][0] * kDegToRad;
    record.height = float(PathElevations()[i] + GeoidHeight(record.latitude, record.longitude));
    record.time = stamp;
    record.icon = 0;
    record.status = kWaypointInUse;
    const int slot = StorePathWaypoint(record, prefix);
    // A point that could not be stored is skipped, and the route then joins its neighbours
    // directly.
    if (slot >= 0) slots[stored++] = int16_t(slot);
  }
  if (stored < 2) return stored;
  {
    CriticalSectionGuard lock(GlobalDataLock());
    RouteStore::ResetUnderConstruction(route);
    // Four stored points give three legs: 0-1, 1-2 and 2-3.
    for (int i = 0; i + 1 < stored; ++i) {
      RouteStore::AppendLegBetween(route, {kRoutePointWaypoint, slots[i]}, {kRoutePointWaypoint, slots[i + 1]});
    }
    RouteStore::Commit(route);
  }
  SaveMemoryDat();
  return stored;
}

}  // namespace ostrel
