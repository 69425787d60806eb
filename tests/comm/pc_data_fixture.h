// Fresh waypoint, message, route and track stores for the PC link's data
// operations, and small helpers to put waypoints and routes into them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "comm/pclink/pc_link_routes.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/route_store.h"
#include "navigation/track/track_logging.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/support/maths_constants.h"

namespace ostrel::testing {

inline void ResetDataStores() {
  ResetRouteReception();
  WaypointStore::Validate(2);
  WaypointMessageStore::Validate(2);
  WaypointNameIndex::Rebuild();
  track_log::Clear();
  ClearGeoidCache();
}

class PcDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDataStores(); }
  void TearDown() override { ResetDataStores(); }
};

// Adds a user waypoint (latitude and longitude in degrees); its slot.
inline int AddWaypoint(const std::string& name, double latitudeDegrees, double longitudeDegrees,
                       float height = 100.0f, uint8_t icon = 0) {
  WaypointRecord record{};
  std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
  record.icon = icon;
  record.latitude = latitudeDegrees * kDeg;
  record.longitude = longitudeDegrees * kDeg;
  record.height = height;
  record.status = kWaypointInUse;
  const int slot = WaypointStore::Add(record);
  if (slot >= 0) {
    char stored[kWaypointNameLength];
    WaypointStore::GetName(slot, stored);
    WaypointNameIndex::Insert(stored, static_cast<int16_t>(slot));
  }
  return slot;
}

// Builds and commits a route through the waypoint slots in order.
inline bool MakeRoute(int route, const std::vector<int>& slots) {
  for (size_t i = 1; i < slots.size(); ++i) {
    WaypointRecord a{}, b{};
    WaypointStore::Get(a, slots[i - 1]);
    WaypointStore::Get(b, slots[i]);
    LegRecord leg{};
    GreatCircle(a.latitude, a.longitude, b.latitude, b.longitude, leg.backBearing, leg.length, leg.bearing);
    if (RouteStore::AppendLeg(route, leg, {kRoutePointWaypoint, static_cast<int16_t>(slots[i - 1])},
                              {kRoutePointWaypoint, static_cast<int16_t>(slots[i])}) == 0) {
      return false;
    }
  }
  return RouteStore::Commit(route) != 0;
}

// The slot of the stored waypoint of that name, or -1.
inline int FindSlot(const char* name) {
  int slot = -1;
  return WaypointStore::FindByName(name, slot) ? slot : -1;
}

inline std::string StoredName(int slot) {
  char name[kWaypointNameLength];
  if (WaypointStore::GetName(slot, name) == 0) return {};
  return std::string(name, strnlen(name, sizeof name));
}

}  // namespace ostrel::testing
