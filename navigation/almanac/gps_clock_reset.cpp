/*
 * Puts the GPS clock record back to a fixed start time when forced or when its checksum fails, and
 * keeps the default week that this time is built from.
 */
#include "navigation/almanac/gps_clock_reset.h"

#include <atomic>

#include "frame/base/atomic_section.h"
#include "frame/window/tick_counter.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"
#include "navigation/almanac/default_almanac.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

constexpr uint32_t kClockStatusBits = kStatusTimeValid | 0x0020 | kStatusGpsTimeKnown;

// 1221 - 2 = 1219, the value AlmanacStore::Validate also sets, so a reset before that check gives
// the same week, 1220.
std::atomic<int16_t> defaultGpsWeek{static_cast<int16_t>(kDefaultAlmanacWeek - 2)};

bool ClockChecksumHolds() {
  AtomicSection atomic;
  const GpsClock& clock = GetGpsClockRecord();
  return static_cast<uint16_t>(clock.checksum) == WordXorChecksum(&clock, kGpsClockCheckedHalfwords);
}

}  // namespace

int16_t DefaultGpsWeek() { return defaultGpsWeek.load(); }

void SetDefaultGpsWeek(int16_t week) { defaultGpsWeek.store(week); }

int ResetGpsClock(int force) {
  if (!force && ClockChecksumHolds()) return 0;
  {
    AtomicSection atomic;
    GpsClock& clock = GetGpsClockRecord();
    clock = GpsClock{};
    clock.week = static_cast<int16_t>(DefaultGpsWeek() + 1);
    clock.seconds = kGpsClockResetSeconds;
    clock.wholeSeconds = static_cast<int32_t>(kGpsClockResetSeconds);
    clock.referenceTick = ReadTickCounter();
    clock.checksum = static_cast<int16_t>(WordXorChecksum(&clock, kGpsClockCheckedHalfwords));
  }
  // With the GPS time no longer marked as known, DecodeCompactAlmanac refuses unforced entries
  // instead of dating them by the reset time.
  StatusFlags().fetch_and(~kClockStatusBits);
  return 1;
}

}  // namespace ostrel
