// Deleting a user waypoint that the user agreed to delete, shared by the
// screens that offer "Delete": the routes are walked once (never "while the
// waypoint is in a route", which the Goto and backtrack bits keep true for
// ever), the Goto to it ends, the active route stops when it passes through
// it, every route drops it, and the waypoint leaves the store and the name
// index; MEMORY.DAT is saved. A point that stays the destination (a
// backtrack point) is not deleted.
#pragma once

namespace ostrel {

// Whether a route in use lists the waypoint among its points.
bool IsWaypointInAnyRoute(int waypoint);

// True when the waypoint was deleted.
bool DeleteWaypointEverywhere(int waypoint);

}  // namespace ostrel
