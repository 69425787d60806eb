/*
 * Keeps an active flag and a raise count per alarm kind in one map, with every read and write
 * under the same mutex.
 */
#include "frame/alarms.h"

#include <map>
#include <mutex>

namespace ostrel {
namespace {

struct AlarmState {
  bool active = false;
  int raised = 0;
};

std::mutex alarmMutex;
std::map<AlarmKind, AlarmState> alarmStates;

void SetSwitchedAlarm(AlarmKind kind, bool on) {
  std::lock_guard lock(alarmMutex);
  AlarmState& state = alarmStates[kind];
  // Only the change from off to on counts, so on, on, off, on gives 2; the test must come before
  // active is overwritten.
  if (on && !state.active) ++state.raised;
  state.active = on;
}

}  // namespace

void SetPoorCoverageAlarm(bool on) { SetSwitchedAlarm(AlarmKind::kPoorCoverage, on); }
void SetLowBatteryAlarm(bool on) { SetSwitchedAlarm(AlarmKind::kLowBattery, on); }
void SetPowerLostAlarm(bool on) { SetSwitchedAlarm(AlarmKind::kPowerLost, on); }
void RaisePdopAlarm(bool on) { SetSwitchedAlarm(AlarmKind::kPdop, on); }

bool IsAlarmActive(AlarmKind kind) {
  std::lock_guard lock(alarmMutex);
  // find, unlike operator[], adds no entry for a kind that was never set.
  auto it = alarmStates.find(kind);
  return it != alarmStates.end() && it->second.active;
}

int AlarmRaiseCount(AlarmKind kind) {
  std::lock_guard lock(alarmMutex);
  auto it = alarmStates.find(kind);
  return it == alarmStates.end() ? 0 : it->second.raised;
}

void ResetAlarms() {
  std::lock_guard lock(alarmMutex);
  alarmStates.clear();
}

}  // namespace ostrel
