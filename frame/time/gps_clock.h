// The program's GPS clock: the GPS week and seconds of week of the last time
// stored (by the receiver, the user or the device clock at link start),
// advanced between updates by the tick counter. One tick unit (ReadTickCounter
// shifted right by 8) is one periodic step of 700 ms, so the clock adds 0.7 s
// per unit. Also the UTC parameters record (MEMORY.DAT block 2) that gives
// the leap seconds.
//
// Every read and write of the two records happens inside the atomic section.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/base/gps_time.h"  // kSecondsPerWeek

namespace ostrel {

struct GpsClock {
  int16_t week;  // GPS week at the reference
  uint8_t unused2[6];
  double seconds;          // seconds of week at the reference
  int32_t wholeSeconds;    // seconds + 0.5, truncated
  uint32_t referenceTick;  // ReadTickCounter when the reference was set
  float drift;             // drift factor; 0 after a reset
  uint8_t set;             // 1 once a time has been stored
  uint8_t unused29;
  int16_t checksum;  // WordXorChecksum over the 15 halfwords before it
};
static_assert(sizeof(GpsClock) == 32);
static_assert(offsetof(GpsClock, seconds) == 8);
static_assert(offsetof(GpsClock, set) == 28);
static_assert(offsetof(GpsClock, checksum) == 30);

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
static_assert(offsetof(UtcParameters, referenceWeek) == 16);
static_assert(offsetof(UtcParameters, eventWeek) == 20);
static_assert(offsetof(UtcParameters, eventSecond) == 24);
static_assert(offsetof(UtcParameters, valid) == 28);
static_assert(offsetof(UtcParameters, checksum) == 30);

constexpr uint16_t kGpsClockCheckedHalfwords = offsetof(GpsClock, checksum) / 2;
constexpr uint16_t kUtcParametersCheckedHalfwords = offsetof(UtcParameters, checksum) / 2;

// The global records; copy them inside the atomic section.
GpsClock& GetGpsClockRecord();
UtcParameters& GetUtcParameters();

// The clock now in whole seconds, normalised into 0 <= seconds < 604800
// (the end of a week carries into the next). Result 1.
int GetGpsTime(int16_t& week, int32_t& seconds);
// The clock now as the stores stamp their records: week x 604800 + whole
// seconds of week.
uint32_t GpsTimeStampNow();
// The clock now in double precision; with useDrift the drift factor applies.
// msCount receives the program's millisecond word, which nothing advances (0).
void ReadGpsClock(int16_t& week, double& seconds, uint32_t& msCount, bool useDrift);
void GetGpsTimeExact(int16_t& week, double& seconds, uint32_t& msCount);
void GetGpsTimeSeconds(int16_t& week, float& seconds);
// Stores a time (normalised into its week; a non-finite or absurd time is
// ignored) as the clock's reference at the current tick, marks the
// clock set and sets StatusFlags bit 0x0010.
void StoreGpsClock(double seconds, int16_t week);
void SetGpsClock(double seconds, int16_t week);
void SetGpsClockFromReceiver(double seconds, int16_t week);
// True once a time has been stored since the last reset.
bool IsGpsClockSet();

// The time reference handed over by the time-entry screen.
struct ReceiverTimeReference {
  int16_t week;
  double seconds;
  uint32_t msCount;
};
void SetReceiverTimeReference(int16_t week, double seconds, uint32_t msCount);
ReceiverTimeReference GetReceiverTimeReference();

}  // namespace ostrel
