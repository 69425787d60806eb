/*
 * Closes a position epoch when the binary position message arrives. The position sentence and the
 * measurements have by then filled the working fix, the satellite snapshot and the epoch block;
 * this code adds time, week and ECEF position and hands the result on. CompletePositionEpoch runs
 * the steps in a fixed order, since later ones use what earlier ones wrote. Whether it succeeds or
 * refuses, the epoch ends idle, so another message needs a new position sentence first.
 */
#include "comm/receiver/decode/receiver_decode_epoch.h"

#include <cmath>
#include <cstring>

#include "comm/receiver/decode/receiver_decode_fields.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "comm/receiver/state/receiver_recorders.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "frame/base/critical_section.h"
#include "frame/base/gps_time.h"
#include "frame/device/device_clock.h"
#include "frame/device/device_hooks.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "navigation/guidance/nav_update.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

// With whole seconds, a difference of exactly half a week leaves the week unchanged.
constexpr int32_t kHalfWeekSeconds = kHalfWeek + 1;  // more than half a week apart
constexpr int32_t kMillisecondsPerWeek = kSecondsPerWeek * 1000;
constexpr double kLargestCoordinate = 1.0e8;  // metres
constexpr int kFewestMeasurements = 4;
constexpr float kAveragingSpeed = 0.15f;  // m/s
constexpr int kReceiverFixHookCode = 65;

// Shared with the measurement decoder, which appends entries, and the position decoder, which
// resets the count; they write it under ReceiverDataLock.
ReceiverEpochRecord epochRecord{};

bool IsCoordinate(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestCoordinate; }

bool IsEmpty(const PositionMessage& m) {
  return m.value52 == 0 && m.x == 0.0 && m.y == 0.0 && m.z == 0.0 && m.value36 == 0.0f;
}

// An epoch still in kEpochPositionReceived is accepted too, so a countdown that did not reach 0
// can complete if at least four measurements arrived.
bool CanComplete(const ReceiverDecodeState& state, const PositionMessage& m) {
  return state.positionValid != 0 && state.time.week != 0 &&
         (state.epochState == kEpochPositionReceived || state.epochState == kEpochMeasurementsComplete) &&
         epochRecord.epoch.count >= kFewestMeasurements && !IsEmpty(m);
}

void StampWorkingFix(const PositionMessage& m, ReceiverDecodeState& state) {
  ReceiverWorkingFix& w = state.working;
  w.header = {m.x, m.y, m.z};
  w.fix.secondsOfWeek = m.milliseconds * 0.001;
  // FillEpochBlock copies this week, so the stamping has to come first.
  state.epochWeek = EpochWeekOf(state.time.week, state.time.seconds, m.milliseconds / 1000);
  w.fix.week = state.epochWeek;
  w.fix.positionError = 0;
  w.fix.simulated = 0;
  w.fix.reserved71[1] = 0;
  w.fix.valid = 1;
  w.velocity.valid = 1;
}

void FillEpochBlock(const PositionMessage& m, const ReceiverDecodeState& state) {
  ReceiverMeasurementEpoch& e = epochRecord.epoch;
  // Whole seconds, truncated: 345600500 ms gives 345600 here and 345600.5 in the working fix.
  // Until now the measurement entries kept this field at 0.
  e.seconds = m.milliseconds / 1000;
  e.week = state.epochWeek;
  EpochPositionCopy& p = e.position;
  p.milliseconds = static_cast<uint32_t>(m.milliseconds);
  std::memcpy(p.tag, m.tag, sizeof p.tag);
  p.x = m.x;
  p.y = m.y;
  p.z = m.z;
  std::memcpy(p.values, m.values, sizeof p.values);
  // Rounds to the nearest hundred: 149 gives 1 and 150 gives 2. The sum is done in int, so 65535
  // does not wrap.
  p.positionValue = static_cast<uint16_t>((m.value52 + 50) / 100);
  p.checksum = m.checksum;
}

// Averaging runs while the speed stays below the limit. A start time already set is kept, so the
// period grows from the first slow fix; one faster fix ends it.
void UpdateAveraging(float speed) {
  ApplyAveragingRestartRequest();
  if (speed >= kAveragingSpeed) {
    SetAveragingStartTime(kNotAveraging);
  } else if (GetAveragingStartTime() == kNotAveraging) {
    int16_t week = 0;
    int32_t seconds = 0;
    GetGpsTime(week, seconds);
    SetAveragingStartTime(seconds);
  }
}

void SetDeviceClockOnce(ReceiverDecodeState& state) {
  if (state.clockSetPending == 0) return;
  // Works on copies because the conversion to UTC changes them, while state.time has to stay GPS
  // time.
  auto week = static_cast<int16_t>(state.time.week);
  double seconds = state.time.seconds;
  GpsToUtc(week, seconds);
  SetSystemClockFromWeekSeconds(week, seconds);
  state.clockSetPending = 0;
  SetStatusBitsUnderFixLock(kStatusGpsTimeKnown, 0);
}

}  // namespace

ReceiverEpochRecord& GetReceiverEpochRecord() { return epochRecord; }

int16_t EpochWeekOf(uint16_t receiverWeek, int32_t receiverSeconds, int32_t epochSeconds) {
  int week = receiverWeek;
  // Receiver at 604799 s of week 2000, epoch at 0 s: the difference exceeds half a week, so the
  // epoch belongs to week 2001. The reverse case gives 1999.
  if (receiverSeconds - epochSeconds >= kHalfWeekSeconds) ++week;
  if (epochSeconds - receiverSeconds >= kHalfWeekSeconds) --week;
  return static_cast<int16_t>(week);
}

bool ReadPositionMessage(const ReceiverFrame& frame, PositionMessage& out) {
  const ReversedPayload p(frame, kReceiverPbn);
  if (!p.Valid()) return false;
  out.milliseconds = p.I32(0);
  p.WireBytes(4, sizeof out.tag, reinterpret_cast<uint8_t*>(out.tag));
  out.x = p.F64(8);
  out.y = p.F64(16);
  out.z = p.F64(24);
  for (size_t i = 0; i < 5; ++i) out.values[i] = p.U32(32 + 4 * i);
  out.value36 = p.F32(36);
  out.value52 = p.U16(52);
  out.checksum = p.U16(54);
  // The range is checked after the fields are copied, so out is filled even when the result is
  // false.
  return out.milliseconds >= 0 && out.milliseconds < kMillisecondsPerWeek && IsCoordinate(out.x) &&
         IsCoordinate(out.y) && IsCoordinate(out.z);
}

void CompletePositionEpoch(const PositionMessage& m) {
  ReceiverDecodeState& state = GetReceiverDecodeState();
  if (!CanComplete(state, m)) {
    state.epochState = kEpochIdle;
    return;
  }
  ++WorkingSatelliteSnapshot().epochCounter;
  PublishSatelliteSnapshot();
  StampWorkingFix(m, state);
  {
    // Held just while the block is written, and released before the fix pipeline and the recorders
    // run.
    CriticalSectionGuard lock(ReceiverDataLock());  // the recorder's lock on the block
    FillEpochBlock(m, state);
  }
  ProcessNewFix(state.working.fix, state.working.header, state.working.velocity);
  UpdateAveraging(state.working.velocity.speed);
  SetDeviceClockOnce(state);
  SetStatusBitsUnderFixLock(kStatusReceiverPosition | kStatusReceiverFix, 0);
  UpdateNavigationOnFix();
  const ReceiverRecorders& recorders = GetReceiverRecorders();
  // Both recorder callbacks are optional. recordEpoch comes after the block has been completed, so
  // that it finds this epoch's time and position.
  if (recorders.logFix) recorders.logFix();
  ReceiverStateHook(kReceiverFixHookCode);
  if (recorders.recordEpoch) recorders.recordEpoch(state);
  state.epochState = kEpochIdle;
}

}  // namespace ostrel
