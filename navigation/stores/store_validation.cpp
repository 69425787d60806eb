#include "navigation/stores/store_validation.h"

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_memberships.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

bool WaypointChecksumHolds(const WaypointStore& store) {
  return static_cast<uint16_t>(store.checksum) == WordXorChecksum(store.slots, kWaypointCheckedHalfwords);
}

void FreeAllWaypoints(WaypointStore& store) {
  AtomicSection atomic;
  for (WaypointRecord& slot : store.slots) slot.status = kWaypointFree;
  store.checksum = static_cast<int16_t>(WordXorChecksum(store.slots, kWaypointCheckedHalfwords));
}

}  // namespace

// The waypoints, the routes that refer to them, the memberships built from
// the routes and the name index built from the waypoints are checked
// together, in that order, so that nothing is left pointing at a slot that
// the check freed.
int WaypointStore::Validate(int mode) {
  CriticalSectionGuard lock(GlobalDataLock());
  WaypointStore& store = GetWaypointStore();
  const bool reset = mode == 2 || !WaypointChecksumHolds(store);
  if (reset) FreeAllWaypoints(store);
  for (int route = 0; route < kRouteCount; ++route) RouteStore::Validate(route, reset);
  ClearAllRouteMemberships();
  RouteStore::MarkMemberships();
  WaypointNameIndex::Rebuild();
  return reset ? 1 : 0;
}

bool waypoint_store::Validate(int16_t mode) { return WaypointStore::Validate(mode) != 0; }
bool waypoint_message_store::Validate(int16_t mode) { return WaypointMessageStore::Validate(mode) != 0; }
bool almanac_store::Validate(int16_t mode) { return AlmanacStore::Validate(mode) != 0; }

}  // namespace ostrel
