/*
 * Turns a GPS week and second of week into a fixed-width block of characters in a buffer the
 * caller supplies. FormatDateTimeFields first shifts the time to UTC and, unless the UTC format is
 * set, on to local time; FormatGpsDateTimeFields skips both shifts. Both then use FillFields,
 * which splits the time into calendar parts and writes each at its own offset.
 */
#include "frame/time/unit_format_time.h"

#include <cstring>

#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/base/gps_time.h"
#include "frame/base/unit_format_number.h"
#include "frame/texts/text_ids.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

void PutMonth(char* at, int month) {
  static constexpr const char* kEnglish[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // Keeps the index month - 1 within 0..11 for the English table below.
  if (month < 1 || month > 12) month = 1;
  const char* name = GetUiMessage(text::kMonths.At(month - 1).value_or(text::kJan));
  // Exactly three characters are copied, so a shorter text, such as the empty one, has to be
  // replaced first.
  if (strnlen(name, 3) < 3) name = kEnglish[month - 1];
  std::memcpy(at, name, 3);
}

void PutSuffixAndHour(char* fields, int hours, int32_t timeFormat) {
  const char* suffix = "  ";
  if (timeFormat == kTimeFormatUtc) suffix = "U ";
  if (timeFormat == kTimeFormatAmPm) {
    // The suffix is chosen from the 24-hour value before the hour changes: 0 gives 12 AM, 12 gives
    // 12 PM and 15 gives 03 PM.
    suffix = hours < 12 ? "AM" : "PM";
    if (hours == 0) hours = 12;
    if (hours > 12) hours -= 12;
  }
  FormatFixedInt(hours, "02", fields + kTimeFieldHour);
  std::memcpy(fields + kTimeFieldSuffix, suffix, 2);
}

void FillFields(int16_t week, double seconds, int32_t timeFormat, char* fields) {
  int year = 0, month = 1, day = 1, hours = 0, minutes = 0;
  double secs = 0;
  GpsTimeToCalendar(week, seconds, year, month, day, hours, minutes, secs);
  std::memset(fields, ' ', kTimeFieldsLength);
  PutSuffixAndHour(fields, hours, timeFormat);
  FormatFixedInt(minutes, "02", fields + kTimeFieldMinute);
  FormatFixedInt(static_cast<int32_t>(secs), "02", fields + kTimeFieldSecond);
  FormatFixedInt(day, "02", fields + kTimeFieldDay);
  PutMonth(fields + kTimeFieldMonth, month);
  // 1999 gives 99 and 2024 gives 24.
  FormatFixedInt(year < 2000 ? year - 1900 : year - 2000, "02", fields + kTimeFieldYear);
}

}  // namespace

void FormatDateTimeFields(int16_t week, double seconds, char* fields) {
  const int32_t timeFormat = ReadSetting(setting::TimeFormat);
  GpsToUtc(week, seconds);
  if (timeFormat != kTimeFormatUtc) UtcToLocal(week, seconds);
  FillFields(week, seconds, timeFormat, fields);
}

void FormatGpsDateTimeFields(int16_t week, double seconds, char* fields) {
  FillFields(week, seconds, ReadSetting(setting::TimeFormat), fields);
}

}  // namespace ostrel
