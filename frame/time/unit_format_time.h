// The date and time fields of the data fields and pages: 15 characters, no
// terminator: hour, minute, second (two digits each), a two-character
// suffix ("AM"/"PM" in the 12-hour format, "U " for UTC, two blanks for
// local 24-hour time), day, the three-letter month name of the current
// language and the two-digit year.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int kTimeFieldsLength = 15;
constexpr int kTimeFieldHour = 0;
constexpr int kTimeFieldMinute = 2;
constexpr int kTimeFieldSecond = 4;
constexpr int kTimeFieldSuffix = 6;
constexpr int kTimeFieldDay = 8;
constexpr int kTimeFieldMonth = 10;
constexpr int kTimeFieldYear = 13;

// GPS time shown in UTC or local time by the TimeFormat setting.
void FormatDateTimeFields(int16_t week, double seconds, char* fields);
// The same layout with the given time shown unconverted.
void FormatGpsDateTimeFields(int16_t week, double seconds, char* fields);

}  // namespace ostrel
