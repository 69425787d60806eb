// The device clock: the host's clock plus an offset that the program sets when
// it sets the device's system (UTC) or local time. The host clock itself is
// never changed. Local time is in the host's time zone.
#pragma once
#include <cstdint>
#include <optional>

namespace ostrel::win {

// Calendar fields of a moment, as the device reports and takes them.
struct CalendarTime {
  uint16_t year = 0;
  uint16_t month = 0;      // 1..12
  uint16_t dayOfWeek = 0;  // 0 = Sunday; ignored when setting
  uint16_t day = 0;        // 1..31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

void GetDeviceSystemTime(CalendarTime& out);  // UTC
void GetDeviceLocalTime(CalendarTime& out);
// False, with the clock unchanged, for fields that name no moment (month 13,
// 30 February, years outside 1601..30827).
bool SetDeviceSystemTime(const CalendarTime& utc);
bool SetDeviceLocalTime(const CalendarTime& local);

// Device time minus host time, in milliseconds.
int64_t DeviceClockOffsetMs();
void ResetDeviceClock();  // back to the host's time

// Test support: a fixed host time (milliseconds since 1970-01-01 UTC) in
// place of the host's clock; nothing = the host's clock.
void SetHostTimeForTest(std::optional<int64_t> unixMs);

// The host's clock as the program reads it stands at `unixMs` (UTC
// milliseconds) (ostrel --clock: a demonstration that shows the same time
// on every run and machine, however fast it runs; the program's timers and
// its GPS time run on the tick counter and the receiver); nothing = the
// host's own clock again. The host's clock is never changed.
void HoldHostClockAt(std::optional<int64_t> unixMs);

}  // namespace ostrel::win
