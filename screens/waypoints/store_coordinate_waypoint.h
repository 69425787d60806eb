// Stores a waypoint from entered or searched coordinates: the position is in
// the primary datum and becomes WGS 84; the height is the geoid height at the
// point, so the waypoint sits on the geoid; the record is marked as entered
// (status 2).
#pragma once
#include <cstdint>

namespace ostrel {

// index < 0 takes a new user slot (and the name index learns it), else slot
// index is overwritten. The name loses its trailing blanks and its first 8
// characters become the blank-padded waypoint name; a longer name is also
// kept as the waypoint's message (its first 30 characters). Result: the
// slot, or -1 when the store is full or the slot cannot be written.
int StoreCoordinateWaypoint(int index, const char* name, double latitude, double longitude,
                            uint8_t icon);

}  // namespace ostrel
