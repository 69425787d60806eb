/*
 * Keeps the decoders' shared state in one object that starts and restarts from the same start
 * values. The reset and the indicator functions work inside the atomic section, while status bits
 * change under a separate fix lock. A receiver time is checked in full before it is stored and
 * passed on to the GPS clock.
 */
#include "comm/receiver/state/receiver_decode_state.h"

#include <cmath>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/base/status_flags.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

constexpr int kLargestWeek = 9999;

ReceiverDecodeState StartState() {
  ReceiverDecodeState start{};
  start.lastLeft = kNoLeftCount;
  start.clockSetPending = 1;
  return start;
}

ReceiverDecodeState state = StartState();

CriticalSection& FixLockSection() {
  static CriticalSection* section = new CriticalSection;  // never destroyed: worker threads may outlive statics
  return *section;
}

}  // namespace

std::atomic<uint8_t> SbasInUseFlag{0};

ReceiverDecodeState& GetReceiverDecodeState() { return state; }

void ResetReceiverDecoders() {
  AtomicSection atomic;
  state = StartState();
}

void LockFix() { FixLockSection().Enter(); }
void UnlockFix() { FixLockSection().Leave(); }

void SetStatusBitsUnderFixLock(uint32_t set, uint32_t clear) {
  CriticalSectionGuard lock(FixLockSection());
  // Clearing comes before setting, so a bit named in both masks ends up set.
  if (clear != 0) StatusFlags().fetch_and(~clear);
  if (set != 0) StatusFlags().fetch_or(set);
}

bool SetReceiverTime(int week, double secondsOfWeek) {
  if (week < 1 || week > kLargestWeek || !std::isfinite(secondsOfWeek)) return false;
  if (secondsOfWeek < 0.0 || secondsOfWeek >= kSecondsPerWeek) return false;
  // The cast drops the fraction after the range check, so 604799.9 is stored as 604799 and never
  // rounds up into the next week.
  const auto whole = static_cast<int32_t>(secondsOfWeek);
  state.time.week = static_cast<uint16_t>(week);
  state.time.seconds = whole;
  SetGpsClockFromReceiver(whole, static_cast<int16_t>(week));
  return true;
}

ObservationIndicatorValues GetObservationIndicatorValues() {
  AtomicSection atomic;
  return state.indicator;
}

void SetObservationIndicatorSkipNext() {
  AtomicSection atomic;
  state.indicator.skipNext = 1;
}

void ClearObservationIndicatorValues() {
  AtomicSection atomic;
  state.indicator.indicator = 0.0;
  state.indicator.companion = 0;
  state.indicator.skipNext = 1;
}

}  // namespace ostrel
