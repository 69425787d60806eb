// The arrival alarm of a stored waypoint: "ARRIVING AT" with the arrival
// distance, the waypoint's name and, when it has one, its message. Nothing
// happens for an index that holds no waypoint, or when the alarm of that
// waypoint is listed already. Any thread.
#pragma once

namespace ostrel {

void RaiseArrivalAlarm(int waypointIndex);

}  // namespace ostrel
