/*
 * Keeps the one waypoint store, zeroed, so each slot starts free.
 */
#include "navigation/waypoint_store.h"

namespace ostrel {
namespace {

WaypointStore waypointStore{};

}  // namespace

WaypointStore& GetWaypointStore() { return waypointStore; }

}  // namespace ostrel
