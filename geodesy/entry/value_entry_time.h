// Dates and times in the masked entry fields. A date is "dd MMM yy" (day,
// month name of the UI language, two-digit year 1980..2079); a time is
// "hh:mm" and the two-character suffix of the time fields ("AM", "PM", "U "
// or blanks). GPS time is shown unconverted. GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

// Text (10 bytes or more) and mask "jnsMMMsnn" of the date of a GPS time.
void FormatDateEntry(int16_t week, float seconds, char* text, char* mask);

// 1 and the GPS time of 00:00:00 on the date, or 0 (outputs unchanged) for a
// malformed text, an unknown month name or a day the month does not have.
int ParseDateEntry(uint16_t& week, float& seconds, const char* text);

// Text (8 bytes or more) and mask of the time of day of a GPS time: "hnsknu"
// in the 12-hour format (TimeFormat 1; its last letter covers both suffix
// characters), else "insknss".
void FormatTimeEntry(char* text, char* mask, int16_t week, int32_t seconds);

// 1 and the time of day in seconds, or 0 (output unchanged). In the 12-hour
// format hours run 1..12 and character 5 'A' marks AM; otherwise hours run
// 0..24, 24 only with minutes 0. Minutes must lie in 0..59.
int ParseTimeEntry(const char* text, uint32_t& seconds);

}  // namespace ostrel
