/*
 * Keeps one word of usage bits for each waypoint slot in a single array, with each access under
 * the global data lock.
 */
#include "navigation/stores/waypoint_memberships.h"

#include <array>

#include "frame/base/critical_section.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

std::array<RouteMembership, kWaypointSlots> memberships{};

}  // namespace

RouteMembership GetRouteMembership(int i) {
  if (!IsWaypointSlot(i)) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  return memberships[i];
}

void SetRouteMembership(int i, RouteMembership bits) {
  if (!IsWaypointSlot(i)) return;
  CriticalSectionGuard lock(GlobalDataLock());
  // Adds bits and keeps the others: 0x8 for route 3, then the Goto bit, gives 0x100008. The lock
  // keeps two such updates from losing one another.
  memberships[i] |= bits;
}

void ClearRouteMembership(int i, RouteMembership bits) {
  if (!IsWaypointSlot(i)) return;
  CriticalSectionGuard lock(GlobalDataLock());
  memberships[i] &= ~bits;
}

void ClearAllRouteMemberships() {
  CriticalSectionGuard lock(GlobalDataLock());
  memberships.fill(0);
}

}  // namespace ostrel
