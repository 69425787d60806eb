// Conversions between GPS time, UTC and local time (all as GPS week and
// seconds of week), the local offset implied by an entered time of day, and
// the date and time text of the profile screens.
//
// UTC differs from GPS time by the leap seconds of the stored UTC parameters
// when a valid record is held, otherwise by kDefaultUtcMinusGpsSeconds.
#pragma once
#include <array>
#include <cstdint>

namespace ostrel {

// UTC minus GPS time since the leap second of 2017-01-01.
constexpr double kDefaultUtcMinusGpsSeconds = -18.0;

// The values of the TimeFormat setting besides 0 (local time, 24 hours):
// local time with AM and PM, and UTC.
constexpr int32_t kTimeFormatAmPm = 1;
constexpr int32_t kTimeFormatUtc = 2;

// UTC minus GPS time now, in seconds.
double GetUtcMinusGpsSeconds();

// Each shifts the time and normalises it into its week.
void GpsToUtc(int16_t& week, double& seconds);
void UtcToGps(int16_t& week, double& seconds);
void UtcToLocal(int16_t& week, double& seconds);  // adds the LocalTimeOffset setting
void LocalToUtc(int16_t& week, double& seconds);

// The local time offset (seconds) that makes the current UTC time of day
// read as the entered local time of day, rounded to the nearest multiple of
// step (1 and more; a smaller step counts as 1) and brought into
// -46800..46800 by whole days.
int32_t LocalOffsetFromEnteredTime(int32_t localSecondsOfDay, int32_t step);

// "hh:mm:ssMM  ddMONyy": the time of day, a two-character marker (two blanks,
// "U " for UTC, "AM"/"PM"), two blanks, day, the month's short name (UI
// messages 671..682) and the two-digit year; shown in UTC or local time by
// the TimeFormat setting. 19 characters, no terminator.
constexpr int kDateTimeFieldsLength = 19;
std::array<char, kDateTimeFieldsLength> FormatUtcDateTimeFields(int16_t week, double seconds);

}  // namespace ostrel
