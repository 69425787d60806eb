/*
 * Converts GPS dates and times to fixed-position entry texts and back. The formatters have
 * FormatGpsDateTimeFields fill a buffer and copy its fields to the positions the parsers read, so
 * the offsets on both sides must change together. The parsers check length, digit groups and
 * ranges in turn and write their outputs last. The time format is read at each call, so a text
 * must be parsed under the format that wrote it: "01:30PM" taken as 24-hour text would give 01:30.
 */
#include "geodesy/entry/value_entry_time.h"

#include <cstring>

#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/entry/value_entry_digits.h"
#include "frame/base/gps_time.h"
#include "frame/time/unit_format_time.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

constexpr int kMonthNameLength = 3;
constexpr int kMonths = 12;
// February has its leap-year length here; IsValidDay takes the 29th away in other years.
constexpr uint32_t kDaysInMonth[kMonths] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFebruary = 2;
constexpr uint32_t kLeapDay = 29;
constexpr uint32_t kLeapYearStep = 4;  // every fourth year within 1980..2079
constexpr uint32_t kFirst1900sYear = 80;  // two-digit years 80..99 are 1980..1999

constexpr size_t kDateTextLength = 9;
constexpr size_t kTimeTextLength = 7;
constexpr size_t k24HourTextLength = 5;
constexpr size_t k12HourTextLength = 6;
constexpr size_t kAmPmAt = 5;
constexpr uint32_t kNoon = 12;
constexpr uint32_t kDayHours = 24;
constexpr uint32_t kHourMinutes = 60;
constexpr uint32_t kMinuteSeconds = 60;

const char* const kDateMask = "jnsMMMsnn";
// The 12-hour mask has six letters for seven characters: its last letter
// covers both characters of "AM" / "PM".
const char* const kTime12HourMask = "hnsknu";
const char* const kTime24HourMask = "insknss";

bool Is12HourFormat() { return ReadSetting(setting::TimeFormat) == kTimeFormatAmPm; }

// The month name as the date text shows it: the language's, or the English
// one where the language's is shorter than three characters.
const char* MonthName(int month) {
  const TextId message = text::kMonths.At(month - 1).value_or(text::kJan);
  const char* name = GetUiMessage(message);
  // The fallback ensures three characters to compare; with a shorter name strncmp would also
  // compare the terminator, which the blank-separated date text does not hold there.
  return strnlen(name, kMonthNameLength) < kMonthNameLength ? EnglishUiMessage(message) : name;
}

// Month 1..12 of the name at text[3..5], 0 when no name of the UI language
// matches (case-sensitive).
int FindMonth(const char* text) {
  for (int month = 1; month <= kMonths; ++month)
    if (std::strncmp(text, MonthName(month), kMonthNameLength) == 0) return month;
  return 0;
}

bool IsValidDay(uint32_t day, int month, uint32_t year) {
  if (day < 1 || day > kDaysInMonth[month - 1]) return false;
  // The plain four-year rule holds because 2000 was a leap year and the range ends before 2100.
  return !(month == kFebruary && day == kLeapDay && year % kLeapYearStep != 0);
}

// Hours of day 0..24 from the entered hours; false when out of range.
bool HoursOfDay(const char* text, uint32_t hours, uint32_t minutes, uint32_t& out) {
  if (Is12HourFormat()) {
    if (hours < 1 || hours > kNoon) return false;
    const bool am = text[kAmPmAt] == 'A';
    // Twelve is the exception in both halves of the day: 12 AM becomes 0 and 12 PM stays 12, while
    // 1 PM becomes 13.
    if (am && hours == kNoon) hours = 0;
    if (!am && hours != kNoon) hours += kNoon;
  } else if (hours > kDayHours || (hours == kDayHours && minutes != 0)) {
    // 24:00 is accepted as the end of the day and yields 86400 seconds; 24:01 is refused.
    return false;
  }
  out = hours;
  return true;
}

}  // namespace

void FormatDateEntry(int16_t week, float seconds, char* text, char* mask) {
  char fields[kTimeFieldsLength];
  FormatGpsDateTimeFields(week, seconds, fields);
  std::memcpy(text, fields + kTimeFieldDay, 2);
  text[2] = ' ';
  std::memcpy(text + 3, fields + kTimeFieldMonth, kMonthNameLength);
  text[6] = ' ';
  std::memcpy(text + 7, fields + kTimeFieldYear, 2);
  // memcpy adds no terminator, so it is set here at index 9, the tenth byte of the buffer.
  text[kDateTextLength] = '\0';
  std::strcpy(mask, kDateMask);
}

int ParseDateEntry(uint16_t& week, float& seconds, const char* text) {
  uint32_t day = 0;
  uint32_t year = 0;
  if (!EntryTextHasLength(text, kDateTextLength)) return 0;
  if (!ReadDigitGroup(text, 0, 2, day) || !ReadDigitGroup(text, 7, 2, year)) return 0;
  // The length check above guarantees that the three name characters exist.
  const int month = FindMonth(text + 3);
  if (month == 0) return 0;
  // The pivot is 80: "80" becomes 1980 and "79" becomes 2079.
  year += year >= kFirst1900sYear ? 1900 : 2000;
  if (!IsValidDay(day, month, year)) return 0;
  int16_t gpsWeek = 0;
  double gpsSeconds = 0.0;
  CalendarToGpsTime(static_cast<int>(year), month, static_cast<int>(day), 0, 0, 0.0, gpsWeek, gpsSeconds);
  week = static_cast<uint16_t>(gpsWeek);
  seconds = static_cast<float>(gpsSeconds);
  return 1;
}

void FormatTimeEntry(char* text, char* mask, int16_t week, int32_t seconds) {
  char fields[kTimeFieldsLength];
  FormatGpsDateTimeFields(week, seconds, fields);
  std::memcpy(text, fields + kTimeFieldHour, 2);
  text[2] = ':';
  std::memcpy(text + 3, fields + kTimeFieldMinute, 2);
  // The suffix starts at index 5, where HoursOfDay looks for the 'A' of "AM".
  std::memcpy(text + 5, fields + kTimeFieldSuffix, 2);
  text[kTimeTextLength] = '\0';
  std::strcpy(mask, Is12HourFormat() ? kTime12HourMask : kTime24HourMask);
}

int ParseTimeEntry(const char* text, uint32_t& seconds) {
  uint32_t hours = 0;
  uint32_t minutes = 0;
  // The 12-hour format needs a sixth character to tell AM from PM; a 24-hour text may end after
  // the minutes.
  if (!EntryTextHasLength(text, Is12HourFormat() ? k12HourTextLength : k24HourTextLength)) return 0;
  if (!ReadDigitGroup(text, 0, 2, hours) || !ReadDigitGroup(text, 3, 2, minutes)) return 0;
  if (minutes >= kHourMinutes) return 0;
  uint32_t hoursOfDay = 0;
  if (!HoursOfDay(text, hours, minutes, hoursOfDay)) return 0;
  // For 13:30 this is (13 * 60 + 30) * 60 = 48600.
  seconds = (hoursOfDay * kHourMinutes + minutes) * kMinuteSeconds;
  return 1;
}

}  // namespace ostrel
