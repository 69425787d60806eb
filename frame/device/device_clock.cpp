/*
 * Converts between the device's calendar clock readings and GPS week plus seconds of week, and
 * derives the local time offset from the two clocks. Setters go through ToCalendar and getters
 * through ToWeekSeconds, so UTC and local time share the same arithmetic. Nothing is stored here:
 * each call reads or sets the device clock anew.
 */
#include "frame/device/device_clock.h"

#include <cmath>

#include "frame/base/gps_time.h"
#include "frame/base/time_units.h"

namespace ostrel {
namespace {

constexpr int64_t kLowestOffset = -12 * kSecondsPerHour;
constexpr int64_t kHighestOffset = 14 * kSecondsPerHour;

void ToWeekSeconds(const win::CalendarTime& time, int16_t& week, double& seconds) {
  CalendarToGpsTime(time.year, time.month, time.day, time.hour, time.minute, time.second, week, seconds);
}

int64_t SecondsSinceEpoch(const win::CalendarTime& time) {
  int16_t week = 0;
  double seconds = 0;
  ToWeekSeconds(time, week, seconds);
  // The week is widened first because from week 3551 on the product no longer fits in 32 bits.
  return int64_t{week} * kSecondsPerWeek + static_cast<int64_t>(seconds);
}

win::CalendarTime ToCalendar(int16_t week, double seconds) {
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0;
  double wholeAndFraction = 0;
  GpsTimeToCalendar(week, seconds, year, month, day, hours, minutes, wholeAndFraction);
  win::CalendarTime time;
  time.year = static_cast<uint16_t>(year);
  time.month = static_cast<uint16_t>(month);
  time.day = static_cast<uint16_t>(day);
  time.hour = static_cast<uint16_t>(hours);
  time.minute = static_cast<uint16_t>(minutes);
  double whole = std::floor(wholeAndFraction);
  time.second = static_cast<uint16_t>(whole);
  // Seconds of 12.75 become second 12 and 750 ms; truncating keeps the result below 1000.
  time.milliseconds = static_cast<uint16_t>((wholeAndFraction - whole) * 1000.0);
  time.dayOfWeek = 0;
  return time;
}

}  // namespace

// Week numbers are part of the difference, so readings on either side of midnight or a week's end
// still subtract correctly. The 30 added or subtracted follows the sign because division truncates
// towards zero: -12599 becomes -12629, then -210 minutes, giving -12600. A difference of +15 h
// lies above the range and becomes -9 h.
int32_t LocalTimeOffsetFromClocks(const win::CalendarTime& local, const win::CalendarTime& utc) {
  int64_t difference = SecondsSinceEpoch(local) - SecondsSinceEpoch(utc);
  // Whole minutes, to the nearest: the two readings may straddle a second.
  int64_t offset = (difference >= 0 ? difference + 30 : difference - 30) / 60 * 60;
  while (offset > kHighestOffset) offset -= kSecondsPerDay;
  while (offset < kLowestOffset) offset += kSecondsPerDay;
  return static_cast<int32_t>(offset);
}

// The clocks are read one after the other; the rounding absorbs a gap of less than 30 seconds
// between them.
int32_t GetLocalTimeOffsetSeconds() {
  win::CalendarTime utc;
  win::CalendarTime local;
  win::GetDeviceSystemTime(utc);
  win::GetDeviceLocalTime(local);
  return LocalTimeOffsetFromClocks(local, utc);
}

bool SetSystemClockFromWeekSeconds(int16_t week, double seconds) {
  return win::SetDeviceSystemTime(ToCalendar(week, seconds));
}

bool SetLocalClockFromGps(int16_t week, double seconds) { return win::SetDeviceLocalTime(ToCalendar(week, seconds)); }

void GetSystemClockWeekSeconds(int16_t& week, double& seconds) {
  win::CalendarTime utc;
  win::GetDeviceSystemTime(utc);
  ToWeekSeconds(utc, week, seconds);
}

void GetLocalClockAsGps(int16_t& week, double& seconds) {
  win::CalendarTime local;
  win::GetDeviceLocalTime(local);
  ToWeekSeconds(local, week, seconds);
}

}  // namespace ostrel
