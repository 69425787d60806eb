// The per-fix GIS logging step. The receiver decoders call LogFixToJob on
// the receiver thread after the fix pipeline has stored each new fix. While a
// feature is being logged it decides from the logging interval whether this
// fix is logged; a logged fix appends a position record to the job file,
// becomes a vertex of every feature being logged, and the job's memory and
// storage are checked.
//
// The step is short and bounded: nothing is logged -> one atomic load; a
// fix logged -> one record write, at most one new line part and one posted
// message. It holds the job model lock for the whole step.
#pragma once
#include <cstdint>

#include "gis/job/job_records.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

// Logs the current fix into the features being logged, when one is due;
// safe to call with no job open (it returns at once).
void LogFixToJob();

// Adds the straight distance from the previous earth-centred position (axes
// whose previous value is 0 count nothing) to the distance accumulated since
// the last logged position, and keeps the position as the previous one.
void AccumulateFixDistance(double x, double y, double z);

// The position record of a fix: its time and earth-centred position, the
// velocity when one is given, the averaging seconds (whole seconds of the fix
// minus the averaging start, wrapped across the end of the week; 0 when not
// averaging), the satellites with the SBAS and differential bits, PDOP x 100
// and the horizontal and vertical error x 1000. Every u16 field saturates to
// 0..65535 and is 0 when PDOP is not above 0 or a value is not finite.
PositionRecord MakePositionRecord(const PositionFix& fix, const FixHeader& header,
                                  const VelocityRecord* velocity, int32_t averagingStart);

}  // namespace ostrel
