// The field writers of the NMEA output sentences, shared with the PC link's
// "$PZTL" sentences: angles to degrees, latitude/longitude as degrees and
// minutes, times of day with a carry of rounded seconds, and the date.
//
// Writers put their characters at `out` (no terminator unless stated) and
// return how many they wrote; the largest results are the k...Chars constants
// below. Decimals are clamped to 0..kNmeaMaxDecimals.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr int kNmeaMaxDecimals = 6;
// ",ddmm.mmmmmm,N,dddmm.mmmmmm,E,hhhhh.hh": position with height.
inline constexpr size_t kNmeaPositionMaxChars = 48;
// ",hhmmss.ssssss".
inline constexpr size_t kNmeaTimeMaxChars = 14;

// Degrees (angle x 57.29577951308232) brought into 0..360 by adding or
// subtracting 360 (a non-finite angle gives 0).
double RadiansToDegrees360(double angle);

// |angle| in degrees split into whole degrees (truncated) and minutes.
void RadiansToDegreesMinutes(double angle, int32_t& degrees, double& minutes);

// True, with value set to 0, when value rounded to `decimals` decimals would
// reach limit (value >= limit - 0.5 x 10^-decimals); otherwise value stays.
bool RoundsUpTo(double& value, double limit, int decimals);

// Writes ",ddmm.mmmm,N,dddmm.mmmm,E" of the position (radians, WGS 84) after
// converting it into the PrimaryDatum setting's datum, with `decimals`
// decimals of minutes; with withHeight also ",hhhhh.hh" (height zero-filled
// to width 8, 2 decimals). Minutes that round to 60 carry into the degrees.
size_t WriteNmeaPosition(double latitude, double longitude, int decimals, char* out, double height,
                         bool withHeight);
size_t WriteNmeaPositionShort(double latitude, double longitude, int decimals, char* out);

// Writes "hhmmss.ss" (seconds zero-filled to 3 + decimals characters with
// `decimals` decimals; without a point when decimals is 0). Seconds that
// round to 60 carry into the minutes and hours; 24 hours become 0 and
// dayRolledOver says so.
size_t WriteNmeaTimeOfDay(int hours, int minutes, double seconds, int decimals, char* out,
                          bool& dayRolledOver);

// Writes ',' and the time of day of the GPS time (converted to UTC first when
// toUtc is set).
size_t FormatNmeaDateTime(int16_t week, double secondsOfWeek, bool toUtc, int decimals, char* out);

// The time of day ("hhmmss.ss", as WriteNmeaTimeOfDay) and the date
// ("ddmmyy"), both terminated, of the GPS time (converted to UTC first when
// toUtc is set). A time that rounds up to midnight dates the next day.
inline constexpr size_t kNmeaTimeTextBytes = 16;
inline constexpr size_t kNmeaDateTextBytes = 8;
void FormatTimeAndDateText(char* timeOut, char* dateOut, int16_t week, double secondsOfWeek,
                           int decimals, bool toUtc);

}  // namespace ostrel
