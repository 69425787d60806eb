// The PC link's waypoint exchange: the WPL sentence of a stored waypoint,
// the upload of every user waypoint, the reader of received WPL sentences
// (also the waypoint lines of ".QVW" files) and the DWP delete request.
// Results are the dispatcher's reply codes.
#pragma once
#include <cstddef>

#include "comm/pclink/pc_link_state.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {

// The waypoint sentence: latitude, longitude, altitude above the geoid,
// unit, name, message, icon code.
inline constexpr const char kWaypointSentenceFormat[] = "%8.3v%9.3w%07.f%c%*s%*s%s*";

// Builds the WPL sentence of waypoint slot `index` into buffer (at least
// kPcLinkSentenceBytes + 1 bytes): 1 with its length, 0 when the slot is
// free or outside the store.
int FormatWaypointSentence(int index, char* buffer, size_t& length);

// Sends every stored user waypoint (slots 0..999), each waiting for its
// acknowledgement: 2 after the last, 4 at the first send that fails.
int SendWaypoints(PcLinkState& state);

// Reads a WPL sentence's fields (the text after "$PZTLWPL,") and stores the
// waypoint: 0, or 3 when the sentence is malformed, out of range or the
// store is full (nothing changed then).
int ParseWplSentence(const char* fields);

// Stores a received waypoint (height above the geoid in `record.height`)
// with its message (30 characters, blank-padded; nullptr or blanks for
// none): replaces the user waypoint of the same name in its slot, otherwise
// takes a new slot and enters the name index. 1, or 0 when the store is full.
int StoreReceivedWaypoint(WaypointRecord& record, const char* message);

// Reads a DWP sentence's fields (an 8-character name) and deletes that user
// waypoint: 0, or 3 when it does not exist or a route or the Goto uses it.
int DeleteWaypointSentence(const char* fields);

}  // namespace ostrel
