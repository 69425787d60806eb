/*
 * Puts the clock record back to a fixed time that runs from the present tick, then clears its
 * status bits.
 */
#include "navigation/gps_clock_reset.h"

#include "frame/atomic_section.h"
#include "frame/tick_counter.h"
#include "geodesy/status_flags.h"
#include "navigation/gps_clock.h"

namespace ostrel {
namespace {

constexpr uint32_t kClockStatusBits = 0x0010 | 0x0020 | 0x0400;

}  // namespace

int ResetGpsClock(int /*force*/) {
  {
    AtomicSection atomic;
    GpsClock& clock = GetGpsClockRecord();
    // The fresh record also zeroes drift, set and checksum, so nothing of an earlier setting
    // affects later reads.
    clock = GpsClock{};
    clock.week = int16_t(kGpsClockResetWeek);
    clock.seconds = kGpsClockResetSeconds;
    clock.wholeSeconds = int32_t(kGpsClockResetSeconds);
    clock.referenceTick = ReadTickCounter();
  }
  StatusFlags().fetch_and(~kClockStatusBits);
  return 1;
}

}  // namespace ostrel
