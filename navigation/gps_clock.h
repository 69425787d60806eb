// The program's GPS clock (week and seconds of week at a reference tick,
// advanced by the tick counter) and the UTC parameters record (a MEMORY.DAT
// block). Only the reading and the storing of the clock exist so far; the
// reset, the drift-corrected reads and the UTC conversions come with the
// navigation engine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct GpsClock {
  int16_t week;
  double seconds;        // seconds of week at the reference
  int32_t wholeSeconds;  // seconds + 0.5, truncated
  uint32_t referenceTick;  // ReadTickCounter when the reference was set
  float drift;
  uint8_t set;
  int16_t checksum;
};

struct UtcParameters {
  float a0;  // seconds
  float a1;  // seconds per second
  int16_t leapSecondsAfter;
  int16_t leapSecondsBefore;
  int32_t referenceTime;  // seconds of week
  int16_t referenceWeek;
  uint8_t unused18[2];
  int16_t eventWeek;
  uint8_t unused22[2];
  int32_t eventSecond;
  int16_t valid;
  int16_t checksum;  // WordXorChecksum over the first 15 halfwords
};
static_assert(sizeof(UtcParameters) == 32);
static_assert(offsetof(UtcParameters, eventSecond) == 24);
static_assert(offsetof(UtcParameters, checksum) == 30);

// The global records; copied inside the atomic section.
GpsClock& GetGpsClockRecord();
UtcParameters& GetUtcParameters();

// The clock now: whole seconds at the reference plus one second per tick
// unit (ReadTickCounter >> 8) since, normalised into the week. Result 1.
int GetGpsTime(int16_t& week, int32_t& seconds);
// Sets the reference to the given time at the current tick.
void StoreGpsClock(double seconds, int16_t week);

}  // namespace ostrel
