/*
 * Keeps one reference time with the tick at which it was set and works out the present time from
 * it on each read, so nothing has to advance the record. Storing and reading take the atomic
 * section, which keeps week, seconds and tick from being mixed between two settings.
 */
#include "navigation/gps_clock.h"

#include "frame/atomic_section.h"
#include "frame/tick_counter.h"

namespace ostrel {
namespace {

constexpr int32_t kSecondsPerWeek = 604800;

GpsClock gpsClock{};
UtcParameters utcParameters{};

}  // namespace

GpsClock& GetGpsClockRecord() { return gpsClock; }

UtcParameters& GetUtcParameters() { return utcParameters; }

int GetGpsTime(int16_t& week, int32_t& seconds) {
  GpsClock clock;
  {
    AtomicSection atomic;
    clock = gpsClock;
  }
  // The unsigned difference survives a wrap of the counter: from 0xFFFFFF00 to 0x00000100 is
  // 0x200, so 2 seconds.
  uint32_t elapsed = (ReadTickCounter() - clock.referenceTick) >> 8;
  int64_t total = int64_t{clock.wholeSeconds} + elapsed + static_cast<int64_t>(elapsed * clock.drift);
  int32_t w = clock.week;
  while (total < 0) { total += kSecondsPerWeek; --w; }
  while (total > kSecondsPerWeek) { total -= kSecondsPerWeek; ++w; }
  week = static_cast<int16_t>(w);
  seconds = static_cast<int32_t>(total);
  return 1;
}

void StoreGpsClock(double seconds, int16_t week) {
  AtomicSection atomic;
  gpsClock.week = week;
  gpsClock.seconds = seconds;
  gpsClock.referenceTick = ReadTickCounter();
  gpsClock.wholeSeconds = static_cast<int32_t>(seconds + 0.5);
  gpsClock.set = 1;
}

}  // namespace ostrel
