// The logging settings as the job engine, the per-fix logging step and the
// screens read them: the logging interval, and the distance units of the
// job's measures, offsets and intervals.
#pragma once
#include <cstdint>

#include "navigation/format/unit_format_tables.h"

namespace ostrel {

enum LogIntervalType : uint16_t {
  kLogByTime = 0,
  kLogByDistance = 1,
};

// The logging interval as the settings give it, made safe: a type other
// than 1 is by time, and a value below 1 counts as 1 (seconds, or the small
// distance unit).
struct LogInterval {
  uint16_t type = kLogByTime;
  uint16_t value = 1;
};
LogInterval ReadLogInterval();

// The distance unit row of the DistanceUnits setting as the job's
// measures, offsets and intervals use it: the metric row (kilometres,
// metres) for a value outside 0..4.
const DistanceUnitRow& JobDistanceUnits();
// Small distance units per metre of the DistanceUnits setting (yards, feet,
// metres, survey feet); metres for a value outside 0..4.
double SmallDistanceUnitsPerMetre();

}  // namespace ostrel
