/*
 * Derives the present GPS time from a stored reference plus the ticks counted since. Readers copy
 * the record under the atomic section and calculate on the copy, and StoreGpsClock replaces the
 * reference in one piece. The UTC parameters and the receiver time reference are held alongside
 * but take no part in the calculation.
 */
#include "frame/time/gps_clock.h"

#include <cmath>

#include "frame/base/atomic_section.h"
#include "frame/window/tick_counter.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"

namespace ostrel {
namespace {

// One tick unit is one periodic step of the main window.
constexpr double kSecondsPerTickUnit = 0.7;
constexpr int64_t kTenthsPerTickUnit = 7;
// A stored time further than this from its week is refused as damaged.
constexpr double kLargestStoredSeconds = 1e9;

GpsClock gpsClock{};
UtcParameters utcParameters{};
ReceiverTimeReference receiverTimeReference{};

// A copy taken in one section keeps week, seconds and tick from the same store; mixed values could
// be off by a week.
GpsClock CopyClock() {
  AtomicSection atomic;
  return gpsClock;
}

// Subtracting before the shift counts whole units from the reference itself. Unsigned arithmetic
// survives a counter wrap: from 0xFFFFFF00 to 0x00000100 is 0x200, so 2 units.
uint32_t ElapsedTickUnits(const GpsClock& clock) { return (ReadTickCounter() - clock.referenceTick) >> 8; }

template <typename Seconds>
void Normalise(int64_t& week, Seconds& seconds) {
  // Each pass moves one week: week 100 with -10 s becomes week 99 with 604790 s. Seconds must be
  // finite, since an infinite value would never leave the loop.
  while (seconds < 0) {
    seconds += kSecondsPerWeek;
    --week;
  }
  while (seconds >= kSecondsPerWeek) {
    seconds -= kSecondsPerWeek;
    ++week;
  }
}

}  // namespace

GpsClock& GetGpsClockRecord() { return gpsClock; }

UtcParameters& GetUtcParameters() { return utcParameters; }

int GetGpsTime(int16_t& week, int32_t& seconds) {
  const GpsClock clock = CopyClock();
  const int64_t units = ElapsedTickUnits(clock);
  // Tenths keep this in integers, truncating: 3 units are 21 tenths, so 2 s.
  const int64_t elapsed = units * kTenthsPerTickUnit / 10;
  const double drift = std::isfinite(clock.drift) ? double(clock.drift) : 0.0;
  // wholeSeconds can be 604800 after rounding up from 604799.6; Normalise carries that into the
  // next week.
  int64_t total = int64_t{clock.wholeSeconds} + elapsed + static_cast<int64_t>(double(elapsed) * drift);
  int64_t w = clock.week;
  Normalise(w, total);
  week = static_cast<int16_t>(w);
  seconds = static_cast<int32_t>(total);
  return 1;
}

uint32_t GpsTimeStampNow() {
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  return uint32_t(uint16_t(week)) * uint32_t(kSecondsPerWeek) + uint32_t(seconds);
}

void ReadGpsClock(int16_t& week, double& seconds, uint32_t& msCount, bool useDrift) {
  const GpsClock clock = CopyClock();
  const double factor = useDrift && std::isfinite(clock.drift) ? 1.0 + clock.drift : 1.0;
  double total = std::isfinite(clock.seconds) ? clock.seconds : 0.0;
  // Drift scales only the time elapsed since the reference, not the stored seconds.
  total += double(ElapsedTickUnits(clock)) * kSecondsPerTickUnit * factor;
  int64_t w = clock.week;
  Normalise(w, total);
  week = static_cast<int16_t>(w);
  seconds = total;
  msCount = 0;
}

void GetGpsTimeExact(int16_t& week, double& seconds, uint32_t& msCount) {
  ReadGpsClock(week, seconds, msCount, true);
}

void GetGpsTimeSeconds(int16_t& week, float& seconds) {
  double exact = 0;
  uint32_t msCount = 0;
  GetGpsTimeExact(week, exact, msCount);
  seconds = static_cast<float>(exact);
}

void StoreGpsClock(double seconds, int16_t week) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > kLargestStoredSeconds) return;
  int64_t w = week;
  Normalise(w, seconds);
  // Checked after normalising, because a carry can push the week out of range; a refused time
  // leaves the old reference untouched.
  if (w < INT16_MIN || w > INT16_MAX) return;
  week = static_cast<int16_t>(w);
  {
    AtomicSection atomic;
    gpsClock.week = week;
    gpsClock.seconds = seconds;
    gpsClock.referenceTick = ReadTickCounter();
    gpsClock.wholeSeconds = static_cast<int32_t>(seconds + 0.5);
    gpsClock.set = 1;
    // Computed last, as the checksum covers the fields set above.
    gpsClock.checksum = static_cast<int16_t>(WordXorChecksum(&gpsClock, kGpsClockCheckedHalfwords));
  }
  StatusFlags().fetch_or(kStatusTimeValid);
}

void SetGpsClock(double seconds, int16_t week) { StoreGpsClock(seconds, week); }

void SetGpsClockFromReceiver(double seconds, int16_t week) { StoreGpsClock(seconds, week); }

bool IsGpsClockSet() { return CopyClock().set != 0; }

void SetReceiverTimeReference(int16_t week, double seconds, uint32_t msCount) {
  AtomicSection atomic;
  receiverTimeReference = {week, seconds, msCount};
}

ReceiverTimeReference GetReceiverTimeReference() {
  AtomicSection atomic;
  return receiverTimeReference;
}

}  // namespace ostrel
