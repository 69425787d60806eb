// The alarm display of the periodic step (every 700 ms while the device is
// not shutting down):
//  1. tells the Alarms screen that the alarm list may have changed
//     (kMsgAlarmListChanged, on every call);
//  2. with an alarm pop-up (id 20001) open: closes it when its alarm is no
//     longer listed (for an arrival: no longer listed for its waypoint);
//  3. with none open: takes the oldest pending copy off PendingAlarmList and
//     shows it in a pop-up unless its alarm has ended meanwhile, in which
//     case the copy is dropped and nothing is shown this time.
// So at most one pop-up is open, one pending alarm is taken a call, an alarm
// that ended before its turn is never shown, and an open pop-up closes within
// one call of its alarm ending.
//
// The alarm lists are read under GlobalDataLock; the lock is released before
// any window is made, added or destroyed.
#pragma once
#include <memory>

#include "frame/device/alarms.h"

namespace ostrel {

void ShowPendingAlarms();

// The two decisions ShowPendingAlarms takes under GlobalDataLock (each takes
// the lock itself and holds it for its own run only):
// whether the alarm of an open pop-up has ended,
bool HasAlarmEnded(AlarmKind kind, int16_t subject);
// and the pending copy to show now: the oldest one, taken off the list; null
// when none waits or when the oldest one's alarm has ended (that copy is
// dropped).
std::unique_ptr<AlarmRecord> TakeAlarmToShow();

}  // namespace ostrel
