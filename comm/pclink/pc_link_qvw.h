// The lines of a ".QVW" waypoint file: "$PZTLWPL," and "$PZTLRTE,"
// sentences, read by the PC link's own sentence readers when a job is
// opened.
#pragma once
#include <cstddef>

#include "comm/pclink/pc_link_routes.h"

namespace ostrel {

enum class QvwLineResult {
  kStored,    // a waypoint stored or a route sentence taken
  kRefused,   // a WPL or RTE sentence that was malformed or could not be stored
  kIgnored,   // an empty line or any other text
};

// A file being read: its route sentences build routes of their own,
// independent of a PC conversation.
struct QvwReader {
  RouteReception routes;
};

// Starts a file: drops any route the reader left under construction.
void BeginQvwFile(QvwReader& reader);
// Ends a file: a route whose last sentence never came is dropped.
void EndQvwFile(QvwReader& reader);

// Reads one line (up to `length` characters; a CR or LF ends it). A
// checksum, when the line has one, must match (the XOR of the characters
// between '$' and '*', or with the '$' included, as the PC link accepts).
QvwLineResult ReadQvwLine(QvwReader& reader, const char* line, size_t length);

// Reads a whole file's text line by line, from BeginQvwFile to EndQvwFile;
// the number of lines stored.
int ReadQvwText(const char* text, size_t length);

}  // namespace ostrel
