// The PC link's track exchange: TRK sentences of the track log's points,
// the upload of the whole log and the reader of received track points.
// Results are the dispatcher's reply codes.
#pragma once
#include <cstddef>

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

// Position, altitude above the geoid, "M", UTC time of day, "A"; with the
// date, the literal comma and the conversion's own put an empty field before
// it (",A,,ddmmyy"), which the reader's seventh field expects.
inline constexpr const char kTrackSentenceFormat[] = "%8.3v%9.3w%05d,M%s,A*";
inline constexpr const char kTrackSentenceDateFormat[] = "%8.3v%9.3w%05d,M%s,A,%s*";
inline constexpr const char kTrackSentenceReadFormat[] = "%8.3v%9.3w%05d,M%t%s%s%s*";

// Minimum distance (metres) from the newest point for a received point to
// be logged.
constexpr float kReceivedTrackPointSpacing = 18.52f;

// Builds the TRK sentence of track slot `point` (0..1999; a negative number
// counts back from 2000) into buffer (at least kPcLinkSentenceBytes + 1
// bytes); mode '2' adds the date. 1 with its length, 0 for another slot.
int FormatTrackSentence(int point, char* buffer, size_t& length, int mode);

// Sends the track log from the oldest to the newest point, each waiting for
// its acknowledgement: 2, or 4 at the first send that fails.
int SendTrack(PcLinkState& state, int mode);

// Reads a TRK sentence's fields and appends the point when it lies more than
// kReceivedTrackPointSpacing from the newest point (or the log is empty),
// the distance added to the track length. The time of day lands on the date
// of a seventh field, else on the GPS clock's current UTC day. 0 (also for a
// point too close to be logged), or 3 when no valid position could be read
// or the date is not a date.
int ReceiveTrackPoint(const char* fields);

}  // namespace ostrel
