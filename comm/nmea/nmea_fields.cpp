/*
 * Turns angles in radians and GPS week times into the fixed-width text fields of NMEA sentences.
 * Positions pass through a datum conversion and a split into degrees and minutes, times through a
 * split into day start and clock. Both settle the rounding carry before formatting, so a field
 * doesn't show 60 minutes or seconds. The writers return the length written, which lets callers
 * append field after field.
 */
#include "comm/nmea/nmea_fields.h"

#include <cmath>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_conversion.h"
#include "frame/base/gps_time.h"
#include "frame/base/unit_format_number.h"
#include "frame/time/utc_time.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

// PrimaryDatum is the datum of position format 1, which takes user datum 1.
constexpr uint8_t kPrimaryUserDatum = 1;

int ClampDecimals(int decimals) {
  if (decimals < 0) return 0;
  return decimals > kNmeaMaxDecimals ? kNmeaMaxDecimals : decimals;
}

// Writes value zero-filled to 2 + 1 + decimals characters (2 without a
// point when decimals is 0): minutes and seconds.
size_t WriteSixtieths(double value, int decimals, char* out) {
  // Indexed directly by decimals, so callers must pass a value already clamped to
  // 0..kNmeaMaxDecimals.
  static constexpr const char* kCodes[kNmeaMaxDecimals + 1] = {"02",   "04.1", "05.2", "06.3",
                                                               "07.4", "08.5", "09.6"};
  return static_cast<size_t>(FormatFixedNumber(value, kCodes[decimals], out));
}

// ",dd" or ",ddd", the minutes, ',' and the hemisphere letter.
size_t WriteAngle(double angle, int degreeDigits, int decimals, char positive, char negative,
                  char* out) {
  int32_t degrees = 0;
  double minutes = 0.0;
  RadiansToDegreesMinutes(angle, degrees, minutes);
  // With 3 decimals, 47 degrees 59.9996 minutes would print as 4760.000; the carry makes it
  // 4800.000.
  if (RoundsUpTo(minutes, 60.0, decimals)) ++degrees;
  size_t n = 0;
  out[n++] = ',';
  FormatFixedInteger(degrees, degreeDigits, out + n);
  n += static_cast<size_t>(degreeDigits);
  n += WriteSixtieths(minutes, decimals, out + n);
  out[n++] = ',';
  // The sign survives only here, as degrees and minutes hold the magnitude. Zero takes the
  // positive letter.
  out[n++] = angle < 0.0 ? negative : positive;
  return n;
}

}  // namespace

// Wraps into 0 up to but not including 360; a non-finite angle gives 0. fmod keeps the sign, so
// -90 degrees becomes 270.
double RadiansToDegrees360(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double degrees = std::fmod(angle * kRadToDeg, 360.0);
  if (degrees < 0.0) degrees += 360.0;
  // A tiny negative remainder plus 360 can round to exactly 360.0, which must become 0.
  return degrees >= 360.0 ? degrees - 360.0 : degrees;
}

void RadiansToDegreesMinutes(double angle, int32_t& degrees, double& minutes) {
  // Non-finite input counts as 0, and the cap at 360 keeps the integer cast in range.
  double whole = std::isfinite(angle) ? std::fabs(angle) * kRadToDeg : 0.0;
  if (whole > 360.0) whole = 360.0;
  degrees = static_cast<int32_t>(whole);
  minutes = (whole - degrees) * 60.0;
}

// Tests against the limit less half a unit of the last decimal: for 60 and 2 decimals, 59.995. On
// true the value is zeroed and the caller must carry one into the next larger unit. NaN gives
// false.
bool RoundsUpTo(double& value, double limit, int decimals) {
  if (!(value >= limit - 0.5 * std::pow(10.0, -ClampDecimals(decimals)))) return false;
  value = 0.0;
  return true;
}

size_t WriteNmeaPosition(double latitude, double longitude, int decimals, char* out, double height,
                         bool withHeight) {
  decimals = ClampDecimals(decimals);
  // Changes only this function's copies of latitude and longitude; the height takes no part and is
  // written as given.
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), kPrimaryUserDatum, latitude,
               longitude);
  size_t n = WriteAngle(latitude, 2, decimals, 'N', 'S', out);
  n += WriteAngle(longitude, 3, decimals, 'E', 'W', out + n);
  if (withHeight) {
    out[n++] = ',';
    n += static_cast<size_t>(FormatFixedNumber(height, "08.2", out + n));
  }
  return n;
}

size_t WriteNmeaPositionShort(double latitude, double longitude, int decimals, char* out) {
  return WriteNmeaPosition(latitude, longitude, decimals, out, 0.0, false);
}

size_t WriteNmeaTimeOfDay(int hours, int minutes, double seconds, int decimals, char* out,
                          bool& dayRolledOver) {
  decimals = ClampDecimals(decimals);
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  // The carry can run through every unit: 23:59:59.96 with 1 decimal becomes 00:00:00.0 with
  // dayRolledOver set, leaving the date to the caller.
  if (RoundsUpTo(seconds, 60.0, decimals)) ++minutes;
  if (minutes >= 60) minutes -= 60, ++hours;
  dayRolledOver = hours >= 24;
  if (dayRolledOver) hours -= 24;
  FormatFixedInteger(hours, 2, out);
  FormatFixedInteger(minutes, 2, out + 2);
  return 4 + WriteSixtieths(seconds, decimals, out + 4);
}

namespace {

// The time of day of a GPS time, converted to UTC when asked; also the
// start of its day (week, seconds) for the date.
struct DayTime {
  int16_t week;
  double dayStart;
  int hours;
  int minutes;
  double seconds;
};

DayTime SplitDayTime(int16_t week, double secondsOfWeek, bool toUtc) {
  if (toUtc) {
    GpsToUtc(week, secondsOfWeek);
  } else {
    NormaliseWeekSeconds(week, secondsOfWeek);
  }
  double ofDay = std::fmod(secondsOfWeek, kSecondsPerDay);
  // Uses the week as left by the conversion, which may differ from the one passed in. Second
  // 100000.25 gives dayStart 86400 and 03:46:40.25.
  DayTime t{week, secondsOfWeek - ofDay, 0, 0, 0.0};
  const double whole = std::floor(ofDay);
  const ClockSplit clock = SplitSeconds(static_cast<int64_t>(whole));
  t.hours = static_cast<int>(clock.hours);
  t.minutes = clock.minutes;
  t.seconds = clock.seconds + (ofDay - whole);
  return t;
}

}  // namespace

size_t FormatNmeaDateTime(int16_t week, double secondsOfWeek, bool toUtc, int decimals, char* out) {
  DayTime t = SplitDayTime(week, secondsOfWeek, toUtc);
  bool rolled = false;
  out[0] = ',';
  return 1 + WriteNmeaTimeOfDay(t.hours, t.minutes, t.seconds, decimals, out + 1, rolled);
}

void FormatTimeAndDateText(char* timeOut, char* dateOut, int16_t week, double secondsOfWeek,
                           int decimals, bool toUtc) {
  DayTime t = SplitDayTime(week, secondsOfWeek, toUtc);
  bool rolled = false;
  size_t n = WriteNmeaTimeOfDay(t.hours, t.minutes, t.seconds, decimals, timeOut, rolled);
  timeOut[n] = '\0';
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0;
  double seconds = 0.0;
  // Adding the rolled day keeps the date in step with a time that rounded up to midnight.
  GpsTimeToCalendar(t.week, t.dayStart + (rolled ? kSecondsPerDay : 0.0), year, month, day, hours,
                    minutes, seconds);
  FormatFixedInteger(day, 2, dateOut);
  FormatFixedInteger(month, 2, dateOut + 2);
  FormatFixedInteger(year % 100, 2, dateOut + 4);
  dateOut[6] = '\0';
}

}  // namespace ostrel
