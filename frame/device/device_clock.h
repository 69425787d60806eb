// The device clock as GPS week and seconds of week, and the local time
// offset. The clock is the device's own (the host clock plus an offset the
// program sets); no leap seconds are applied here: callers convert GPS time
// to UTC first.
#pragma once
#include <cstdint>

#include "platform/win/device_clock.h"

namespace ostrel {

// Local time minus UTC in seconds, in whole minutes (zones such as +5:30 and
// +5:45 included), within -12 h .. +14 h. Start-up stores it in the
// LocalTimeOffset setting.
int32_t GetLocalTimeOffsetSeconds();
// The same from two readings of the clock.
int32_t LocalTimeOffsetFromClocks(const win::CalendarTime& local, const win::CalendarTime& utc);

// Set the device's UTC or local clock from a week and seconds of week counted
// from 1980-01-06: whole seconds, and the fraction as milliseconds
// (truncated). False when the clock refuses the time.
bool SetSystemClockFromWeekSeconds(int16_t week, double seconds);
bool SetLocalClockFromGps(int16_t week, double seconds);

// Read the device's UTC or local clock as a week and seconds of week
// (milliseconds dropped).
void GetSystemClockWeekSeconds(int16_t& week, double& seconds);
void GetLocalClockAsGps(int16_t& week, double& seconds);

}  // namespace ostrel
