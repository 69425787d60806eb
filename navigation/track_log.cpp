/*
 * Holds the program's one track ring, zeroed at start, and hands it out by reference.
 */
#include "navigation/track_log.h"

namespace ostrel {
namespace {

TrackLog trackLog{};

}  // namespace

TrackLog& GetTrackLog() { return trackLog; }

}  // namespace ostrel
