// Alarms: short titled messages raised when a condition starts and cleared
// when it ends. So far only the switched alarms of the device status monitor
// exist, and only as a record of which kinds are active and how often each
// was raised; the alarm records, lists, texts and display come with the alarm
// screens.
#pragma once
#include <cstdint>

namespace ostrel {

enum class AlarmKind : uint32_t {
  kArrival = 1,
  kCrossTrackError = 2,
  kPoorCoverage = 6,
  kLowBattery = 8,
  kPowerLost = 9,
  kLossOfLock = 12,
  kFileTransfer = 15,
  kPowerOffCountdown = 16,
  kPdop = 18,
  kOutOfDataMemory = 19,
  kLowDataMemory = 20,
  kNoSdCard = 21,
};

// Switched alarms: on raises the alarm unless it is active already; off
// clears it.
void SetPoorCoverageAlarm(bool on);
void SetLowBatteryAlarm(bool on);
void SetPowerLostAlarm(bool on);
void RaisePdopAlarm(bool on);

bool IsAlarmActive(AlarmKind kind);
// How many times an alarm of the kind was raised since the last reset.
int AlarmRaiseCount(AlarmKind kind);
// Clears every alarm and count (start-up and tests).
void ResetAlarms();

}  // namespace ostrel
