/*
 * Keeps the device time as a single millisecond offset from the host time, so reading adds the
 * offset and setting replaces it. Setters check the calendar fields, turn them into milliseconds
 * since 1970 UTC and store the distance to the host time. Getters go the other way and split the
 * sum into UTC or local fields. Both sides read the host through one function, which a held time
 * can replace.
 */
#include "platform/win/device_clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace ostrel::win {
namespace {

constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;
constexpr int64_t kMsPerSecond = 1000;

std::atomic<int64_t> offsetMs{0};
std::atomic<bool> hostTimeFixed{false};
std::atomic<int64_t> fixedHostMs{0};

int64_t HostNowMs() {
  if (hostTimeFixed.load()) return fixedHostMs.load();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Rounds down where plain division rounds toward zero: -1 ms gives second -1, leaving 999 ms, not
// a negative remainder.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::chrono::year_month_day DateOf(const CalendarTime& t) {
  return std::chrono::year_month_day{std::chrono::year(t.year), std::chrono::month(t.month),
                                     std::chrono::day(t.day)};
}

bool IsValid(const CalendarTime& t) {
  // dayOfWeek is not checked, and a leap second (60) is refused.
  return t.year >= kFirstYear && t.year <= kLastYear && DateOf(t).ok() && t.hour < 24 && t.minute < 60 &&
         t.second < 60 && t.milliseconds < 1000;
}

CalendarTime FieldsOf(const std::tm& tm, int milliseconds) {
  CalendarTime t;
  t.year = uint16_t(tm.tm_year + 1900);
  t.month = uint16_t(tm.tm_mon + 1);
  t.dayOfWeek = uint16_t(tm.tm_wday);
  t.day = uint16_t(tm.tm_mday);
  t.hour = uint16_t(tm.tm_hour);
  t.minute = uint16_t(tm.tm_min);
  t.second = uint16_t(tm.tm_sec);
  t.milliseconds = uint16_t(milliseconds);
  return t;
}

void Fields(int64_t unixMs, bool local, CalendarTime& out) {
  int64_t seconds = FloorDiv(unixMs, kMsPerSecond);
  std::time_t time = std::time_t(seconds);
  std::tm tm{};
  if (local) {
    // localtime_r need not reread the zone setting by itself, so a changed TZ is picked up here.
    tzset();
    localtime_r(&time, &tm);
  } else {
    gmtime_r(&time, &tm);
  }
  out = FieldsOf(tm, int(unixMs - seconds * kMsPerSecond));
}

int64_t UtcMsOf(const CalendarTime& t) {
  using namespace std::chrono;
  const sys_seconds moment = sys_days(DateOf(t)) + hours(t.hour) + minutes(t.minute) + seconds(t.second);
  return moment.time_since_epoch().count() * kMsPerSecond + t.milliseconds;
}

// Local fields to a moment through the host's time zone; nothing when the
// zone has no such local time.
std::optional<int64_t> LocalMsOf(const CalendarTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // Negative lets mktime decide whether daylight saving time applies.
  tm.tm_isdst = -1;
  std::time_t time = mktime(&tm);
  if (time == std::time_t(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) return std::nullopt;
  return int64_t(time) * kMsPerSecond + t.milliseconds;
}

}  // namespace

void GetDeviceSystemTime(CalendarTime& out) { Fields(HostNowMs() + offsetMs.load(), false, out); }

void GetDeviceLocalTime(CalendarTime& out) { Fields(HostNowMs() + offsetMs.load(), true, out); }

bool SetDeviceSystemTime(const CalendarTime& utc) {
  if (!IsValid(utc)) return false;
  // Measured from the host, not from the old offset, so repeated settings don't add up: host 5000
  // set to 12000 stores 7000, and at host 6000 the device reads 13000.
  offsetMs.store(UtcMsOf(utc) - HostNowMs());
  return true;
}

bool SetDeviceLocalTime(const CalendarTime& local) {
  if (!IsValid(local)) return false;
  std::optional<int64_t> moment = LocalMsOf(local);
  if (!moment) return false;
  offsetMs.store(*moment - HostNowMs());
  return true;
}

int64_t DeviceClockOffsetMs() { return offsetMs.load(); }

void ResetDeviceClock() { offsetMs.store(0); }

void HoldHostClockAt(std::optional<int64_t> unixMs) {
  // When a hold begins, the value is in place before the flag that makes readers use it. The
  // offset stays and still applies to the held time.
  fixedHostMs.store(unixMs.value_or(0));
  hostTimeFixed.store(unixMs.has_value());
}

void SetHostTimeForTest(std::optional<int64_t> unixMs) { HoldHostClockAt(unixMs); }

}  // namespace ostrel::win
