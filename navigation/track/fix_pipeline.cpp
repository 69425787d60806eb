/*
 * Takes each navigation fix through the velocity record, the odometers and trip computer, the
 * current-fix block, the track log and the fix history. ProcessNewFix drives this under
 * GlobalDataLock, while velocity and block are copied in short atomic sections so that other
 * readers get whole records. The block carries a checksum, so each change to it must update that
 * too. Fix times are seconds of the week, and the step from one fix to the next is what the
 * smoothing and the distances are built on.
 */
#include "navigation/track/fix_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/fix_history_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/track/track_logging.h"

namespace ostrel {
namespace {

constexpr double kLongestSmoothedStep = 10.0;  // seconds
constexpr int16_t kSmoothingRamp = 6;
constexpr float kSteadyWeight = 1.0f / 3.0f;
constexpr double kLongestOdometerStep = kMetresPerStatuteMile;
// Negative, so the test for lastFixTime >= 0 skips the distance step until a first fix has set a
// time.
constexpr double kNoFixYet = -1.0;
constexpr uint32_t kFixModeTwoDimensional = 2;

VelocityRecord navigationVelocity{};
TripComputer trip{kNoFixYet, 0, 0, 0, 0, 0, 0, 0, 0, TripStopwatch{}};

struct Odometers {
  double total;
  double trip;
};

Odometers ReadOdometers() {
  AtomicSection atomic;
  return {GetCurrentFixBlock().totalOdometer, GetCurrentFixBlock().tripOdometer};
}

void StoreOdometers(const Odometers& odometers) {
  AtomicSection atomic;
  CurrentFixBlock& block = GetCurrentFixBlock();
  const double values[2] = {odometers.total, odometers.trip};
  // The checksum is updated first because it reads the old values from the block. One call covers
  // 16 bytes, so tripOdometer must directly follow totalOdometer.
  block.checksum = UpdateWordXorChecksum(block.checksum, offsetof(CurrentFixBlock, totalOdometer),
                                         &block.totalOdometer, values, sizeof values);
  block.totalOdometer = odometers.total;
  block.tripOdometer = odometers.trip;
}

// Smoothed speed of the step (steps 4.1 to 4.5) for a fix dt seconds later.
float SmoothedSpeed(const VelocityRecord& v, double dt) {
  // A long gap, or no time between the fixes, restarts the average: the next weight is 1 and the
  // old components drop out.
  if (dt > kLongestSmoothedStep || dt <= 0.0) trip.smoothingCount = 0;
  float w = kSteadyWeight;
  // The weights 1, 1/2, 1/3 to 1/6 form a plain mean of the first six velocities: north speeds 10,
  // 12, 14 give 10, 11, 12. After that each new velocity weighs 1/3.
  if (trip.smoothingCount < kSmoothingRamp) {
    ++trip.smoothingCount;
    w = 1.0f / float(trip.smoothingCount);
  }
  const float keep = 1.0f - w;
  trip.smoothedNorth = float(v.north * w + double(trip.smoothedNorth) * keep);
  trip.smoothedEast = float(v.east * w + double(trip.smoothedEast) * keep);
  return std::sqrt(trip.smoothedEast * trip.smoothedEast + trip.smoothedNorth * trip.smoothedNorth);
}

void AdvanceOdometers(double t, Odometers& odometers) {
  VelocityRecord v{};
  GetVelocity(v);
  double dt = t - trip.lastFixTime;
  // The week has rolled over: from 604799 to 5 the difference is -604794, which becomes 6 seconds.
  if (dt < 0) dt += kSecondsPerWeek;
  float speed = SmoothedSpeed(v, dt);
  if (!std::isfinite(speed)) {  // a damaged velocity never reaches the odometers
    trip.smoothingCount = 0;
    // Restarting the count is not enough here, since a NaN times the weight 0 is still NaN; the
    // components must be cleared.
    trip.smoothedNorth = trip.smoothedEast = 0.0f;
    return;
  }
  if (speed > trip.maximumSpeed) trip.maximumSpeed = speed;
  const double d = double(speed) * dt;
  // A step of more than a mile is left out of all distances, and smoothing starts afresh.
  if (d > kLongestOdometerStep) {
    trip.smoothingCount = 0;
    return;
  }
  odometers.total += d;
  odometers.trip += d;
  trip.distance += d;
  // A step at zero speed adds no moving time.
  if (d > 0) trip.movingTime += dt;
}

bool IsUsableFix(const PositionFix& fix) {
  return std::isfinite(fix.secondsOfWeek) && IsPositionInRange(fix.latitude, fix.longitude);
}

void LogTrackPoint(const PositionFix& fix) {
  // LogFix and Append work on the same copy, so whatever LogFix leaves in it is what gets
  // appended.
  PositionFix copy = fix;
  float length = 0.0f;
  if (track_log::LogFix(copy, length, trip.trackPoints, 0) == 0) return;
  track_log::Append(copy, length);
  ++trip.trackPoints;
}

void StoreFixInHistory(const PositionFix& fix, const FixHeader& header) {
  PositionFix stored{};
  FixHeader storedHeader{};
  // Read before SetCurrentFix replaces the block, because the previous fix decides. An entered
  // position has mode 0, so the first fix after it is not logged.
  const bool trackAllowed = GetCurrentFix(stored, storedHeader) != 0 && stored.fixMode != 0;
  SetCurrentFix(fix, header, false);
  if (trackAllowed) LogTrackPoint(fix);
  fix_history::Store(fix, ReadSetting(setting::FixHistoryInterval));
}

}  // namespace

void StoreVelocity(const VelocityRecord& velocity) {
  AtomicSection atomic;
  navigationVelocity = velocity;
  // Set whatever flag the caller passed in.
  navigationVelocity.valid = 1;
}

uint8_t GetVelocity(VelocityRecord& record) {
  AtomicSection atomic;
  record = navigationVelocity;
  return record.valid;
}

// An unusable fix is dropped before anything changes. The velocity is stored first because
// AdvanceOdometers reads it back.
void ProcessNewFix(const PositionFix& fix, const FixHeader& header, const VelocityRecord& velocity) {
  if (!IsUsableFix(fix)) return;
  CriticalSectionGuard lock(GlobalDataLock());
  StoreVelocity(velocity);
  const double t = fix.secondsOfWeek;
  Odometers odometers = ReadOdometers();
  if (trip.lastFixTime >= 0.0) AdvanceOdometers(t, odometers);
  trip.lastFixTime = t;
  StoreFixInHistory(fix, header);
  StoreOdometers(odometers);
}

// The new block is built aside with its checksum computed last, then copied over in one atomic
// section, so a reader in such a section never meets a half-written fix. Unless they are to be
// zeroed, the odometers are carried over from the old block.
void SetCurrentFix(const PositionFix& fix, const FixHeader& header, bool zeroOdometers) {
  CurrentFixBlock block{};
  block.header = header;
  block.fix = fix;
  block.fix.valid = 1;
  if (!zeroOdometers) {
    const Odometers now = ReadOdometers();
    block.totalOdometer = now.total;
    block.tripOdometer = now.trip;
  }
  block.checksum = WordXorChecksum(&block, kCurrentFixCheckedHalfwords);
  {
    AtomicSection atomic;
    GetCurrentFixBlock() = block;
  }
  StatusFlags().fetch_or(kStatusPositionAvailable);
  // Every mode except 2 clears the flag, the entered position's mode 0 included.
  if (fix.fixMode != kFixModeTwoDimensional) StatusFlags().fetch_and(~kStatusNo3dFix);
}

void SetInitialPosition(const PositionFix& fix, const FixHeader& header) {
  PositionFix entered = fix;
  entered.fixMode = 0;
  entered.noHeight = 0;  // an entered position has the height entered with it
  SetCurrentFix(entered, header, true);
  AtomicSection atomic;
  // The speed values remain but no longer count as valid, so AutoTrackThreshold takes the speed as
  // 0.
  navigationVelocity.valid = 0;
}

int InvalidateFixHistoryEntry(int i) { return fix_history::Invalidate(i); }

void ResetFixHistory() { fix_history::Reset(); }

void ResetTripOdometer() {
  Odometers odometers = ReadOdometers();
  odometers.trip = 0.0;
  StoreOdometers(odometers);
}

// The last fix time, the smoothing and the track point count are kept, so the next fix continues
// the running step.
void ResetTripComputer() {
  CriticalSectionGuard lock(GlobalDataLock());
  trip.maximumSpeed = 0.0f;
  trip.distance = 0.0;
  trip.movingTime = 0.0;
  trip.secondsCounter = 0.0;
  trip.stopwatch = TripStopwatch{};
}

TripComputer GetTripComputer() {
  CriticalSectionGuard lock(GlobalDataLock());
  return trip;
}

void SetTripStopwatch(const TripStopwatch& stopwatch) {
  CriticalSectionGuard lock(GlobalDataLock());
  trip.stopwatch = stopwatch;
}

double ReadTripStopwatch(int16_t weekNow, double secondsNow) {
  constexpr double kLargestStopwatch = 359999.0;
  CriticalSectionGuard lock(GlobalDataLock());
  TripStopwatch& watch = trip.stopwatch;
  if (!watch.running) return std::clamp(std::isfinite(watch.accumulated) ? watch.accumulated : 0.0,
                                        0.0, kLargestStopwatch);
  // The week difference carries a run across the rollover: started at 604790 and read at 20 of the
  // next week, it gives 604800 - 604770 = 30 seconds, plus the time accumulated before.
  const double elapsed = double(weekNow - watch.startWeek) * kSecondsPerWeek +
                         (secondsNow - watch.startSeconds) + watch.accumulated;
  // std::clamp would let a NaN through, so finiteness is tested first. The upper limit of 359999 s
  // is 99 h 59 min 59 s.
  watch.current = std::clamp(std::isfinite(elapsed) ? elapsed : 0.0, 0.0, kLargestStopwatch);
  return watch.current;
}

// Cuts the link to the previous fix, so the next one adds no distance; the trip totals and the
// stopwatch stay.
void ResetFixPipeline() {
  CriticalSectionGuard lock(GlobalDataLock());
  {
    AtomicSection atomic;
    navigationVelocity = VelocityRecord{};
  }
  trip.lastFixTime = kNoFixYet;
  trip.smoothedNorth = trip.smoothedEast = 0.0f;
  trip.smoothingCount = 0;
  trip.trackPoints = 0;
  fix_history::RequestAdvance();
}

}  // namespace ostrel
