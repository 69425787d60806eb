/*
 * Keeps one zeroed message store for the whole process, handed out by reference.
 */
#include "navigation/waypoint_message_store.h"

namespace ostrel {
namespace {

WaypointMessageStore waypointMessageStore{};

}  // namespace

WaypointMessageStore& GetWaypointMessageStore() { return waypointMessageStore; }

}  // namespace ostrel
