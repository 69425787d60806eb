/*
 * Puts the waypoint, message and route stores into a known state for tests, builds records and
 * routes to fill them, and recounts their checksums. ResetWaypointWorld comes first: it installs
 * callbacks that log each store notification in the single object returned by Notices, which tests
 * then read. Routes are built from waypoints already in the store, because each leg is computed
 * from the stored positions.
 */
#include "tests/navigation/waypoint_test_support.h"

#include <cmath>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_notifications.h"
#include "tests/support/maths_constants.h"

namespace ostrel::nav_test {
namespace {

using testing::kDeg;

// The record is kept by value, so a logged call still shows what was sent after the store's slot
// has changed.
void RecordOverlay(int index, WaypointRecord record, uint8_t show) {
  Notices().overlay.push_back({index, record, show});
}
void RecordStale() { ++Notices().navSolutionStale; }
void RecordClearGoto() { ++Notices().clearGoto; }
void RecordClearBacktrack() { ++Notices().clearBacktrack; }

}  // namespace

StoreNotices& Notices() {
  static StoreNotices notices;
  return notices;
}

void ResetWaypointWorld() {
  // The recorder is detached before the stores are reset and attached again last, after the log
  // was emptied, so that notices caused by the reset itself don't reach the tests.
  RemoveNoticeRecorder();
  ResetSettingsToFactory();
  WaypointStore::Validate(2);
  WaypointMessageStore::Validate(2);
  ClearMapRefresh(~0u);
  Notices() = StoreNotices{};
  SetWaypointNotifications({RecordOverlay, RecordStale, RecordClearGoto, RecordClearBacktrack});
}

void RemoveNoticeRecorder() { SetWaypointNotifications({}); }

WaypointRecord MakeWaypoint(const std::string& name, double latDeg, double lonDeg) {
  WaypointRecord record{};
  // The name field is filled with blanks first and has no terminator: "A" becomes an A followed by
  // blanks, and a name longer than the field is cut.
  std::memset(record.name, ' ', sizeof record.name);
  std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
  record.latitude = latDeg * kDeg;
  record.longitude = lonDeg * kDeg;
  record.status = kWaypointInUse;
  return record;
}

std::string StoredName(int i) { return std::string(GetWaypointStore().slots[i].name, kWaypointNameLength); }

bool WaypointChecksumHolds() {
  const WaypointStore& store = GetWaypointStore();
  // Both sides are compared as 16-bit patterns, so the sign of the stored field plays no part.
  // Here the sum starts at the slots; for messages and routes it starts at the record itself.
  return static_cast<uint16_t>(store.checksum) == WordXorChecksum(store.slots, kWaypointCheckedHalfwords);
}

bool MessageChecksumHolds() {
  const WaypointMessageStore& store = GetWaypointMessageStore();
  return static_cast<uint16_t>(store.checksum) == WordXorChecksum(&store, kWaypointMessageCheckedHalfwords);
}

bool RouteChecksumsHold() {
  for (const RouteRecord& r : GetRouteRecords())
    if (static_cast<uint16_t>(r.checksum) != WordXorChecksum(&r, kRouteCheckedHalfwords)) return false;
  return true;
}

LegRecord LegBetween(int from, int to) {
  const WaypointRecord& a = GetWaypointStore().slots[from];
  const WaypointRecord& b = GetWaypointStore().slots[to];
  LegRecord leg{};
  GreatCircle(a.latitude, a.longitude, b.latitude, b.longitude, leg.backBearing, leg.length, leg.bearing);
  return leg;
}

RoutePointRef Point(int waypoint) { return {kRoutePointWaypoint, static_cast<int16_t>(waypoint)}; }

bool BuildRoute(int route, const std::vector<int>& waypoints) {
  // Writing k + 1 < size keeps an empty list from wrapping the unsigned size; with fewer than two
  // waypoints no leg is appended. A failed append returns before Commit, so the route stays
  // uncommitted.
  for (size_t k = 0; k + 1 < waypoints.size(); ++k) {
    const int from = waypoints[k];
    const int to = waypoints[k + 1];
    if (!RouteStore::AppendLeg(route, LegBetween(from, to), Point(from), Point(to))) return false;
  }
  return RouteStore::Commit(route) == 1;
}

}  // namespace ostrel::nav_test
