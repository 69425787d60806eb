// Calendar conversions of GPS time: week and seconds of week counted from the
// GPS epoch, 1980-01-06 00:00:00, in the proleptic Gregorian calendar (a year
// divisible by 100 is a leap year only when divisible by 400). No leap
// seconds enter here: the calendar fields are on the GPS time scale, and the
// UTC offset is applied by the callers that need it.
//
// Weeks are held in 16 bits: dates from 1980 to the year 2607 are exact;
// later dates give week 32767 and earlier than 1353 week -32768.
#pragma once
#include <cstdint>

#include "frame/base/time_units.h"

namespace ostrel {

// The seconds of a GPS week: the one week length of the whole program.
constexpr int32_t kSecondsPerWeek = 604800;
constexpr int32_t kHalfWeek = ostrel::kSecondsPerWeek / 2;

// year, month 1..12, day 1..31, hours, minutes, seconds to GPS week and
// seconds of week (0 <= secondsOut < 604800). Fields beyond their range carry
// over (day 32 of January is the 1st of February).
void CalendarToGpsTime(int year, int month, int day, int hours, int minutes, double seconds,
                       int16_t& week, double& secondsOut);

// GPS week and seconds of week (any value, normalised first) to the calendar:
// month 1..12, day 1..31, hours 0..23, minutes 0..59, 0 <= secondsOut < 60.
void GpsTimeToCalendar(int16_t week, double seconds, int& year, int& month, int& day, int& hours,
                       int& minutes, double& secondsOut);

// The same with the day of the year (1-based) in place of month and day.
void GpsTimeToDayOfYear(int16_t week, double seconds, int& year, int& dayOfYear, int& hours, int& minutes,
                        double& secondsOut);

// Brings seconds into 0 <= seconds < 604800, moving whole weeks into week.
// A non-finite value becomes 0.
void NormaliseWeekSeconds(int16_t& week, double& seconds);

}  // namespace ostrel
