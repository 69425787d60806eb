/*
 * Reads the logging settings anew at each call and replaces unusable values, so that callers need
 * no checks of their own.
 */
#include "gis/job/logging_settings.h"

#include "frame/settings/settings_store.h"

namespace ostrel {

LogInterval ReadLogInterval() {
  LogInterval interval;
  interval.type = ReadSetting(setting::LogIntervalType) == kLogByDistance ? kLogByDistance : kLogByTime;
  int16_t value = interval.type == kLogByTime ? ReadSetting(setting::LogTimeInterval)
                                               : ReadSetting(setting::LogDistanceInterval);
  // Compared while still signed: -5 becomes 1 here, whereas the cast alone would make it 65531.
  interval.value = value < 1 ? 1 : uint16_t(value);
  return interval;
}

const DistanceUnitRow& JobDistanceUnits() {
  constexpr int32_t kMetricRow = 2;
  int32_t units = ReadSetting(setting::DistanceUnits);
  // The range test guards the table index; -1 or 5 picks row 2.
  return DistanceUnitTable[units < 0 || units >= kDistanceUnitRows ? kMetricRow : units];
}

double SmallDistanceUnitsPerMetre() { return JobDistanceUnits().smallFactor; }

}  // namespace ostrel
