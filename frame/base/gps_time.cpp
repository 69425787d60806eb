/*
 * Converts between calendar dates and GPS time (week number and seconds in the week) by way of a
 * count of whole days since 1970-01-01. One formula turns a date into days and its inverse turns
 * days into a date, with the GPS epoch subtracted or added in between. Seconds are bounded before
 * they are cast to integers, and computed weeks are clamped to int16_t. No leap seconds are
 * applied.
 */
#include "frame/base/gps_time.h"

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

constexpr int64_t kDaysPerWeek = 7;

// C++ division rounds toward zero, but days before the epoch need rounding down: FloorDiv(-1, 7)
// is -1 and FloorMod(-1, 7) is 6.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days from 1970-01-01 to a Gregorian date (month 1..12); the era algorithm of
// the proleptic Gregorian calendar with March as the first month of a year.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // January and February count as the end of the year before, which puts the leap day last.
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0, 31, 61, 92 and so
  // on.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  // Leap days are taken out before dividing by 365. The last day of an era, 146096, gives 145999 /
  // 365 = 399, not 400.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

constexpr int64_t kGpsEpochDays = DaysFromCivil(1980, 1, 6);
static_assert(kGpsEpochDays == 3657);

// Seconds beyond any date the weeks can hold are cut to this many, so that
// every conversion to an integer stays in range.
constexpr double kSecondsLimit = 1e13;

double Bounded(double seconds) {
  // NaN and both infinities become 0, not the limit.
  if (!std::isfinite(seconds)) return 0.0;
  return std::fmax(-kSecondsLimit, std::fmin(kSecondsLimit, seconds));
}

int16_t ClampWeek(int64_t week) {
  if (week > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (week < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(week);
}

}  // namespace

void CalendarToGpsTime(int year, int month, int day, int hours, int minutes, double seconds,
                       int16_t& week, double& secondsOut) {
  const int64_t monthIndex = int64_t{month} - 1;
  // Months outside 1..12 carry into the year: month 13 is January of the next year, month 0
  // December of the year before.
  const int64_t fullYear = year + FloorDiv(monthIndex, 12);
  const int64_t days = DaysFromCivil(fullYear, FloorMod(monthIndex, 12) + 1, day) - kGpsEpochDays;
  double inWeek = Bounded(static_cast<double>(FloorMod(days, kDaysPerWeek) * kSecondsPerDay) +
                          hours * double(kSecondsPerHour) + minutes * double(kSecondsPerMinute) + seconds);
  int64_t weeks = FloorDiv(days, kDaysPerWeek);
  const double carry = std::floor(inWeek / kSecondsPerWeek);
  weeks += static_cast<int64_t>(carry);
  inWeek -= carry * kSecondsPerWeek;
  // The week is the full count since the epoch, not reduced modulo 1024, and is negative for
  // earlier dates.
  week = ClampWeek(weeks);
  secondsOut = inWeek;
}

void GpsTimeToCalendar(int16_t week, double seconds, int& year, int& month, int& day, int& hours,
                       int& minutes, double& secondsOut) {
  seconds = Bounded(seconds);
  // floor makes negative seconds borrow a day: -1 gives a carry of -1 and the last second of the
  // day before.
  const double dayCarry = std::floor(seconds / kSecondsPerDay);
  const double inDay = seconds - dayCarry * kSecondsPerDay;
  const int64_t days = int64_t{week} * kDaysPerWeek + static_cast<int64_t>(dayCarry);
  CivilFromDays(days + kGpsEpochDays, year, month, day);
  const double whole = std::floor(inDay);
  const int64_t wholeSeconds = static_cast<int64_t>(whole);
  const ClockSplit clock = SplitSeconds(wholeSeconds);
  hours = static_cast<int>(clock.hours);
  minutes = clock.minutes;
  secondsOut = static_cast<double>(clock.seconds) + (inDay - whole);
}

void GpsTimeToDayOfYear(int16_t week, double seconds, int& year, int& dayOfYear, int& hours, int& minutes,
                        double& secondsOut) {
  int month = 1;
  int day = 1;
  GpsTimeToCalendar(week, seconds, year, month, day, hours, minutes, secondsOut);
  // Subtracting two day counts takes care of leap years: 1 March 2024 is day 31 + 29 + 1 = 61.
  dayOfYear = static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1) + 1);
}

void NormaliseWeekSeconds(int16_t& week, double& seconds) {
  seconds = Bounded(seconds);
  // Whole weeks move out of the seconds: one and a half weeks of seconds in week 10 become half a
  // week in week 11.
  const double carry = std::floor(seconds / kSecondsPerWeek);
  seconds -= carry * kSecondsPerWeek;
  if (seconds >= kSecondsPerWeek) seconds = 0.0;  // rounding of a tiny negative value
  week = ClampWeek(int64_t{week} + static_cast<int64_t>(carry));
}

}  // namespace ostrel
