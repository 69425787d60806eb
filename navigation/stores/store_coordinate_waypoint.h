// Stores a waypoint from entered or searched coordinates: the position is in
// the primary datum and becomes WGS 84; the height is the geoid height at the
// point, so the waypoint sits on the geoid; the record is marked as entered
// (status 2). A caller holding a WGS 84 map position converts it to the
// primary datum first (ConvertDatum), so the point is not shifted by the
// datum difference. Writes no MEMORY.DAT.
#pragma once
#include <cstdint>

namespace ostrel {

// slot < 0 takes a new user slot (and the name index learns it), else that
// slot is overwritten (the temporary slots; the name index is not touched).
// The title loses its trailing blanks; its first 8 characters become the
// blank-padded waypoint name; a longer title is also kept as the waypoint's
// message (its first 30 characters, blank-padded), a shorter one leaves the
// slot's message as it was. Cuts never split a two-byte character. Result:
// the slot, or -1 when the store is full or the slot cannot be written.
int StoreCoordinateWaypointWithIcon(int slot, double latitude, double longitude, const char* title, uint8_t icon);
// The same with icon 0.
int StoreCoordinateWaypoint(int slot, double latitude, double longitude, const char* title);

}  // namespace ostrel
