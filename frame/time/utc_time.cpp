/*
 * Shifts week-and-second times between GPS time, UTC and local time, and builds a display text
 * from the result. GetUtcMinusGpsSeconds derives the offset from the stored UTC parameters, or
 * from a constant when they are not valid. The four conversions pass their offset, with its sign,
 * to Shift, which also corrects the week. Local time is reached from GPS time in two steps,
 * GpsToUtc and then UtcToLocal.
 */
#include "frame/time/utc_time.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "frame/time/gps_clock.h"
#include "frame/base/gps_time.h"

namespace ostrel {
namespace {

// 13 hours. The range from -13 to +13 hours is wider than a day, so moving an offset by whole days
// always ends inside it.
constexpr int32_t kLargestLocalOffset = 46800;

// Copies the whole record inside one AtomicSection, so that the calculation afterwards works on
// its own copy.
UtcParameters CopyUtcParameters() {
  AtomicSection atomic;
  return GetUtcParameters();
}

bool IsBeforeEvent(const UtcParameters& p, int16_t week, int32_t seconds) {
  return week < p.eventWeek || (week == p.eventWeek && seconds < p.eventSecond);
}

// A shift may cross a week boundary: second 5 of week 2300 moved by -18 is second -13, which
// normalises to second 604787 of week 2299.
void Shift(int16_t& week, double& seconds, double by) {
  seconds += by;
  NormaliseWeekSeconds(week, seconds);
}

void PutTwoDigits(char* at, int value) {
  char digits[12];
  // Keeps the output at two digits for any value: 123 gives 23 and -5 gives 00.
  std::snprintf(digits, sizeof digits, "%02d", value % 100 < 0 ? 0 : value % 100);
  at[0] = digits[0];
  at[1] = digits[1];
}

// The catalogue's short month name; the English one while the catalogue has
// no text for it.
void PutMonthName(char* at, int month) {
  static constexpr const char* kEnglishMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const char* name = GetUiMessage(text::kMonths.At(month - 1).value_or(text::kJan));
  if (name == nullptr || std::strlen(name) < 3) name = kEnglishMonths[month - 1];
  std::memcpy(at, name, 3);
}

// The hour shown and its two-character marker for the TimeFormat setting.
void HourAndMarker(int hours, int timeFormat, int& shown, const char*& marker) {
  shown = hours;
  marker = "  ";
  if (timeFormat == kTimeFormatUtc) {
    marker = "U ";
  } else if (timeFormat == kTimeFormatAmPm) {
    marker = hours < 12 ? "AM" : "PM";
    if (hours == 0) shown = 12;
    if (hours > 12) shown = hours - 12;
  }
}

}  // namespace

double GetUtcMinusGpsSeconds() {
  const UtcParameters p = CopyUtcParameters();
  if (p.valid == 0) return kDefaultUtcMinusGpsSeconds;
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  // Seconds elapsed since the reference time of the parameters; two weeks and 100 seconds make
  // 1209700.
  const float t = static_cast<float>(week - p.referenceWeek) * float(kSecondsPerWeek) +
                  static_cast<float>(seconds - p.referenceTime);
  float correction = p.a1 * t + p.a0;
  // Unusable coefficients drop only the small correction; the whole leap seconds still apply.
  if (!std::isfinite(correction)) correction = 0.0f;
  // The new leap second count takes effect from the event second itself, as IsBeforeEvent is false
  // on equality.
  const int16_t leap = IsBeforeEvent(p, week, seconds) ? p.leapSecondsBefore : p.leapSecondsAfter;
  // GPS time runs ahead of UTC, hence the minus sign: 18 leap seconds and no correction give -18.
  return -(double(leap) + double(correction));
}

// The offset is the one in force at the current GPS time, whatever time is passed in.
void GpsToUtc(int16_t& week, double& seconds) { Shift(week, seconds, GetUtcMinusGpsSeconds()); }

void UtcToGps(int16_t& week, double& seconds) { Shift(week, seconds, -GetUtcMinusGpsSeconds()); }

void UtcToLocal(int16_t& week, double& seconds) {
  Shift(week, seconds, ReadSetting(setting::LocalTimeOffset));
}

void LocalToUtc(int16_t& week, double& seconds) {
  Shift(week, seconds, -double(ReadSetting(setting::LocalTimeOffset)));
}

// With 15:00:00 entered (54000), UTC at 13:00:10 (46810) and a step of 900, d is 7190 and the
// result 7200. With 01:00 entered and UTC at 23:00, d is -79200, and adding one day gives 7200
// again.
int32_t LocalOffsetFromEnteredTime(int32_t localSecondsOfDay, int32_t step) {
  if (step < 1) step = 1;
  int16_t week = 0;
  int32_t whole = 0;
  GetGpsTime(week, whole);
  double utc = whole;
  GpsToUtc(week, utc);
  const int64_t utcOfDay = static_cast<int64_t>(utc) % kSecondsPerDay;
  const int64_t d = int64_t{localSecondsOfDay} - utcOfDay;
  // Integer division truncates towards zero, so half a step is added away from zero to round to
  // the nearest multiple on either side.
  const int64_t half = d >= 1 ? step / 2 : -(step / 2);
  int64_t offset = (d + half) / step * step;
  while (offset > kLargestLocalOffset) offset -= kSecondsPerDay;
  while (offset < -kLargestLocalOffset) offset += kSecondsPerDay;
  return static_cast<int32_t>(offset);
}

std::array<char, kDateTimeFieldsLength> FormatUtcDateTimeFields(int16_t week, double seconds) {
  const int timeFormat = ReadSetting(setting::TimeFormat);
  GpsToUtc(week, seconds);
  if (timeFormat != kTimeFormatUtc) UtcToLocal(week, seconds);
  int year = 0, month = 1, day = 1, hours = 0, minutes = 0;
  double secs = 0;
  GpsTimeToCalendar(week, seconds, year, month, day, hours, minutes, secs);
  int shownHour = hours;
  const char* marker = "  ";
  HourAndMarker(hours, timeFormat, shownHour, marker);
  // The pieces below go to fixed positions that together fill all 19 characters, for example
  // "09:05:07AM  03MAR24".
  std::array<char, kDateTimeFieldsLength> text{};
  char* at = text.data();
  PutTwoDigits(at, shownHour);
  at[2] = ':';
  PutTwoDigits(at + 3, minutes);
  at[5] = ':';
  PutTwoDigits(at + 6, static_cast<int>(secs));
  std::memcpy(at + 8, marker, 2);
  std::memcpy(at + 10, "  ", 2);
  PutTwoDigits(at + 12, day);
  PutMonthName(at + 14, month);
  PutTwoDigits(at + 17, year < 2000 ? year - 1900 : year - 2000);
  return text;
}

}  // namespace ostrel
