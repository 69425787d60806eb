/*
 * One call of MonitorDeviceStatus runs six independent checks in turn, each reading settings,
 * fixes or power state and then setting or clearing its own alarm. What has to outlast a call,
 * such as the coverage deadline and the power-loss counter, sits in the file-wide monitor, while
 * the queries supply answers from higher layers. Several checks return early without touching
 * their alarm when they lack data, so an alarm can keep its earlier state for many steps.
 */
#include "navigation/state/status_monitor.h"

#include <cmath>

#include "frame/device/alarms.h"
#include "frame/device/alarms_distances.h"
#include "frame/device/device_hooks.h"
#include "frame/device/device_power.h"
#include "frame/settings/settings_store.h"
#include "frame/window/tick_counter.h"
#include "frame/base/status_flags.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/fix/external_power_check.h"
#include "navigation/stores/nav_math.h"
#include "frame/time/gps_clock.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {
namespace {

constexpr int32_t kLongestFixAge = 15;         // seconds; older is poor coverage
constexpr uint32_t kCursorModeGrace = 5 * 256;  // five periodic steps
constexpr int16_t kPowerLossSteps = 3;
constexpr int32_t kLowBatteryPermille = 100;

StatusMonitorState monitor;
StatusMonitorQueries queries;

bool Asks(bool (*query)()) { return query != nullptr && query(); }

bool ReceiverPositionDecoded() { return (StatusFlags().load() & kStatusReceiverPosition) != 0; }

void WatchSurveyPower() {
  if (Asks(queries.surveyRecording)) {
    IsExternalPowerConnected();
    if (monitor.surveyPowerState[0] != 0) {
      monitor.surveyPowerState[0] = 0;
      AlarmStatusHookA(0);
    }
  } else {
    monitor.surveyPowerState[0] = 0;
    monitor.surveyPowerState[1] = 0;
    AlarmStatusHookA(0);
    AlarmStatusHookB(0);
  }
}

// Seconds since the newest fix, by the GPS clock.
int32_t FixAge(const PositionFix& fix) {
  // The week difference carries the age across a week change: a fix at second 604795 of week 100,
  // seen at second 5 of week 101, gives 5 + 604800 - 604795 = 10 seconds.
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  return seconds + (week - fix.week) * kSecondsPerWeek - static_cast<int32_t>(fix.secondsOfWeek);
}

void CoverageIsFine() {
  // Moving the deadline up to now on each good step means the alarm gets no extra delay when
  // coverage turns poor: the next step with a later tick count finds the deadline passed.
  monitor.coverageDeadline = ReadTickCounter();
  SetPoorCoverageAlarm(false);
}

void WatchCoverage() {
  PositionFix newest{};
  bool alarmOn = ReadSetting(setting::GpsFixAlarmOn) != 0;
  if (!alarmOn || !GetFixHistoryEntry(newest, 0) || !ReceiverPositionDecoded() || FixAge(newest) <= kLongestFixAge) {
    CoverageIsFine();
    return;
  }
  uint32_t now = ReadTickCounter();
  if (Asks(queries.mapCursorMode)) {
    // Cursor mode neither raises nor clears the alarm. It keeps pushing the deadline 1280 ticks
    // ahead, so after cursor mode ends an old fix is tolerated for that long before the alarm
    // sounds.
    monitor.coverageDeadline = now + kCursorModeGrace;
    return;
  }
  // The signed difference stays right when the tick counter wraps. With a deadline of 0xFFFFFFF0
  // and now at 0x10 it is -32, so the deadline has passed, where a plain comparison would say it
  // had not.
  if (static_cast<int32_t>(monitor.coverageDeadline - now) < 0) SetPoorCoverageAlarm(true);
}

void WatchExternalPower() {
  if (IsOnExternalPower()) {
    // The counter moves down one step at a time instead of dropping to zero, which smooths a
    // flickering supply: off, off, on, off, off counts 1, 2, 1, 2, 3 and raises the alarm on the
    // fifth step.
    if (monitor.powerLossSteps > 0) --monitor.powerLossSteps;
    if (monitor.powerLossSteps == 0) {
      SetPowerLostAlarm(false);
      monitor.powerLostAlarmArmed = true;
    }
    return;
  }
  // The increment is guarded by the limit, so the count stops at 3 and the equality holds just on
  // the step that reaches it. Disarming then prevents a second alarm when power returns briefly
  // and the count goes 3, 2, 3; it must fall to 0 to arm again.
  if (monitor.powerLossSteps < kPowerLossSteps && ++monitor.powerLossSteps == kPowerLossSteps &&
      monitor.powerLostAlarmArmed) {
    SetPowerLostAlarm(true);
    monitor.powerLostAlarmArmed = false;
  }
}

// On battery only, and only when the battery state is known: an unknown
// state is never taken for a flat battery.
void WatchBattery() {
  if (IsOnExternalPower() || !IsBatteryStateKnown()) return;
  // The limit itself does not count as low: 99 permille raises the alarm, 100 does not. Nothing
  // here clears the alarm once the charge recovers.
  if (GetBatteryPermille() < kLowBatteryPermille) {
    SetLowBatteryAlarm(true);
    WriteSetting(setting::BatteryAlarmState, int32_t{0});
  }
}

void WatchPdop() {
  PositionFix newest{};
  if (!GetFixHistoryEntry(newest, 0) || !ReceiverPositionDecoded()) return;
  float limit = ReadSetting(setting::PdopAlarmLimit);
  // A limit of zero or less switches the check off and passes false, which also withdraws an alarm
  // raised earlier.
  RaisePdopAlarm(limit > 0.0f && newest.pdop > limit);
}

// An anchor position from the settings is used only when it is a position.
bool IsSoundAnchor(float latitude, float longitude, float radius) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= kHalfPiFloat &&
         std::fabs(longitude) <= kTwoPiFloat && std::isfinite(radius) && radius > 0.0f;
}

void WatchAnchor() {
  const int32_t row = ReadSetting(setting::AnchorAlarmDistance);
  const float radius = ReadSetting(setting::AnchorAlarmState);
  const float latitude = ReadSetting(setting::AnchorLatitude);
  const float longitude = ReadSetting(setting::AnchorLongitude);
  // This test comes before the fix is read, so switching the alarm off clears it even while there
  // is no current fix.
  if (FindAlarmDistance(ReadSetting(setting::DistanceUnits), row).choice == 0 ||
      !IsSoundAnchor(latitude, longitude, radius)) {
    SetAnchorAlarm(false);
    return;
  }
  PositionFix fix{};
  FixHeader header{};
  if (!GetCurrentFix(fix, header)) return;
  float backBearing = 0.0f, distance = 0.0f, bearing = 0.0f;
  GreatCircle(latitude, longitude, fix.latitude, fix.longitude, backBearing, distance, bearing);
  SetAnchorAlarm(distance > radius);
}

}  // namespace

void MonitorDeviceStatus() {
  WatchSurveyPower();
  WatchCoverage();
  WatchExternalPower();
  WatchBattery();
  WatchPdop();
  WatchAnchor();
}

StatusMonitorState GetStatusMonitorState() { return monitor; }

// Replaces the counters and re-arms the power alarm, but leaves the installed queries in place.
void ResetStatusMonitor() { monitor = StatusMonitorState{}; }

void SetStatusMonitorQueries(const StatusMonitorQueries& set) { queries = set; }
StatusMonitorQueries GetStatusMonitorQueries() { return queries; }

}  // namespace ostrel
