// How long the alarm display holds GlobalDataLock, which the receiver thread
// waits for on every fix: with ten active and ten pending alarms, the check
// whether an open pop-up's alarm has ended (the worst case: the alarm is the
// last one listed) and the take of the next pending alarm to show (its alarm
// found last). ShowPendingAlarms holds the lock for one of the two a call,
// and for nothing else.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "frame/device/alarms.h"
#include "navigation/guidance/arrival_alarm.h"
#include "frame/settings/settings_store.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/nav/alarms/pending_alarms.h"

namespace {

using ostrel::AlarmKind;

// Nine switched alarms and an arrival at waypoint 5 listed last; their ten
// pending copies waiting.
void TenActiveTenPending() {
  ostrel::ResetAlarms();
  ostrel::ResetSettingsToFactory();
  ostrel::WaypointStore::Validate(2);
  ostrel::WaypointRecord waypoint{};
  std::memcpy(waypoint.name, "BENCH   ", 8);
  waypoint.status = ostrel::kWaypointInUse;
  ostrel::WaypointStore::Put(waypoint, 5);
  ostrel::SetPoorCoverageAlarm(true);
  ostrel::SetLowBatteryAlarm(true);
  ostrel::SetPowerLostAlarm(true);
  ostrel::RaiseXteAlarm(true);
  ostrel::RaisePdopAlarm(true);
  ostrel::SetLowMemoryAlarm(true);
  ostrel::SetOutOfMemoryAlarm(true);
  ostrel::SetFileTransferAlarm(true, "A.JOB");
  ostrel::SetLossOfLockAlarm(true);
  ostrel::RaiseArrivalAlarm(5);
}

void BM_OpenPopupAlarmEndedCheck(benchmark::State& state) {
  TenActiveTenPending();
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::HasAlarmEnded(AlarmKind::kArrival, 5));
  state.counters["active"] = ostrel::AlarmListCount();
  ostrel::ResetAlarms();
}
BENCHMARK(BM_OpenPopupAlarmEndedCheck);

void BM_TakeNextPendingAlarm(benchmark::State& state) {
  TenActiveTenPending();
  // The arrival's copy first: its alarm is found at the end of the list.
  while (ostrel::PendingAlarmCount() > 0) delete ostrel::TakePendingAlarm();
  ostrel::QueueAlarmDisplay(ostrel::FindAlarm(AlarmKind::kArrival, 5));
  for (const ostrel::AlarmRecord* r = ostrel::AlarmListHead(); r && r->next; r = r->next)
    ostrel::QueueAlarmDisplay(r);
  for (auto _ : state) {
    std::unique_ptr<ostrel::AlarmRecord> taken = ostrel::TakeAlarmToShow();
    state.PauseTiming();
    ostrel::QueueAlarmDisplay(taken.get());  // ten pending again, the arrival's first
    taken.reset();
    while (ostrel::PendingAlarmListHead()->kind != AlarmKind::kArrival) {
      std::unique_ptr<ostrel::AlarmRecord> other(ostrel::TakePendingAlarm());
      ostrel::QueueAlarmDisplay(other.get());
    }
    state.ResumeTiming();
  }
  state.counters["pending"] = ostrel::PendingAlarmCount();
  ostrel::ResetAlarms();
}
BENCHMARK(BM_TakeNextPendingAlarm);

}  // namespace

BENCHMARK_MAIN();
