// The names screens show for waypoints: a waypoint's display name (its
// whole title for one stored from coordinates, else its name) and the
// heading of the navigation pages, "To:" followed by the display name of the
// destination being navigated to.
#pragma once
#include <cstddef>

namespace ostrel {

// Writes the display name of waypoint slot 0..1007 without trailing blanks:
// the 30-character message of a status-2 waypoint that has one, else the
// 8-character name; empty for a free slot. At most size - 1 bytes (never
// splitting a two-byte character) and a terminator; nothing when size is 0.
void GetWaypointDisplayName(int slot, char* buffer, size_t size);

// Writes "To:" (in the current language) and the display name of the
// current destination, cut so that text and terminator fit capacity bytes;
// only the prefix when nothing is being navigated to; nothing when capacity
// is 0.
void FormatDestinationCaption(char* buffer, size_t capacity);

}  // namespace ostrel
