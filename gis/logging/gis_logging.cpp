/*
 * Decides whether the current fix is logged, and if so writes its position record and adds a
 * vertex to the features being logged. LogFixToJob tests the logging hint before taking the job
 * lock, LogFixToJobLocked does the work under it, and a memory check that fails there ends raw
 * recording after the lock is released. The distance since the last logged fix lives in the job
 * state, so it builds up over fixes that are not logged.
 */
#include "gis/logging/gis_logging.h"

#include <cmath>

#include "frame/base/gps_time.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_record_io.h"
#include "gis/job/job_state.h"
#include "gis/job/logging_settings.h"
#include "gis/raw/raw_recording.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/track/fix_pipeline.h"

namespace ostrel {
namespace {

constexpr uint16_t kSbasBit = 0x2000;
constexpr uint16_t kDifferentialBit = 0x4000;

// A value made a u16 field: truncated toward zero, saturated to 0..65535,
// 0 when it is not finite.
uint16_t SaturatedU16(double value) {
  if (!std::isfinite(value) || value <= 0.0) return 0;
  if (value >= 65535.0) return 65535;
  return uint16_t(value);
}

}  // namespace

void AccumulateFixDistance(double x, double y, double z) {
  // LogFixToJobLocked calls this while it holds the lock, so the guard has to be re-entrant.
  JobModelGuard lock;
  JobState& state = GetJobState();
  double sum = 0.0;
  auto step = [&sum](double now, double& previous) {
    if (previous != 0.0) sum += (now - previous) * (now - previous);
    previous = now;
  };
  step(x, state.previousX);
  step(y, state.previousY);
  step(z, state.previousZ);
  state.lastStep = std::sqrt(sum);
  state.accumulatedDistance += state.lastStep;
}

PositionRecord MakePositionRecord(const PositionFix& fix, const FixHeader& header,
                                  const VelocityRecord* velocity, int32_t averagingStart) {
  PositionRecord record;
  record.week = uint16_t(fix.week);
  record.secondsOfWeek = fix.secondsOfWeek;
  record.x = header.x;
  record.y = header.y;
  record.z = header.z;
  if (velocity != nullptr) {
    record.speed = velocity->speed;
    record.course = velocity->course;
  }
  if (averagingStart >= 0 && std::isfinite(fix.secondsOfWeek)) {
    int64_t averaged = int64_t(fix.secondsOfWeek + 0.5) - averagingStart;
    // A start late in one week and a fix early in the next give a large negative count: 5 - 604790
    // = -604785, which becomes 15.
    if (averaged < -kHalfWeek) averaged += kSecondsPerWeek;
    record.averagingSeconds = SaturatedU16(double(averaged));
  }
  record.satellitesAndFlags = uint16_t((fix.satellitesUsed & 0xFF) | (fix.sbas ? kSbasBit : 0) |
                                       (fix.differential ? kDifferentialBit : 0));
  double pdop = fix.pdop;
  if (std::isfinite(pdop) && pdop > 0.0) {
    // The error per unit of dilution, then scaled by HDOP and VDOP: a position error of 6 with
    // PDOP 2 and HDOP 1 gives 3, stored as 3000.
    double error = double(fix.positionError) / pdop;
    record.pdop100 = SaturatedU16(pdop * 100.0);
    record.horizontalError1000 = SaturatedU16(error * double(fix.hdop) * 1000.0);
    record.verticalError1000 = SaturatedU16(error * double(fix.vdop) * 1000.0);
  }
  return record;
}

namespace {

// Logs the fix into the open job; true when the memory check after it has
// just stopped logging.
bool LogFixToJobLocked() {
  JobModelGuard lock;
  JobState& state = GetJobState();
  OpenFeatureSlot& slot = GetFeatureSlot(state.level);
  if (state.loggingStopped || slot.entry == nullptr || !IsAnyFeatureLogging()) return false;
  PositionFix fix;
  FixHeader header;
  if (GetCurrentFix(fix, header) == 0) return false;
  ++state.fixCounter;
  int64_t second = std::isfinite(fix.secondsOfWeek) ? int64_t(fix.secondsOfWeek + 0.5) : 0;
  // Comes before the interval test, so the steps of fixes that are not due still count.
  AccumulateFixDistance(header.x, header.y, header.z);
  const GeometryRecord* geometry = slot.entry->geometry.get();
  if (geometry != nullptr && geometry->Kind() != kGeometryPoint) {
    LogInterval interval = ReadLogInterval();
    if (interval.type == kLogByTime) {
      // Aligned to the second of the week, not to the last logged fix: with 5, seconds 10, 15 and
      // 20 are logged.
      if (second % interval.value != 0) return false;
    } else {
      // Half the last step is added so that the nearest fix is taken, not the first one past the
      // interval: with 2 m steps and 5 m wanted, 4 + 1 reaches it at 4 m.
      double travelled = state.accumulatedDistance + state.lastStep / 2.0;
      if (travelled < interval.value / SmallDistanceUnitsPerMetre()) return false;
      state.accumulatedDistance = 0.0;
    }
  }
  VelocityRecord velocity;
  bool moving = GetVelocity(velocity) != 0;
  WriteJobRecord(MakePositionRecord(fix, header, moving ? &velocity : nullptr, GetAveragingStartTime()),
                 GetJobStream());
  // A fix before the feature's start, or a week or more after it, leaves positionLogged alone; so
  // does a NaN time, which fails the comparison.
  double elapsed = (double(fix.week) - double(slot.timing.startWeek)) * double(kSecondsPerWeek) +
                   fix.secondsOfWeek - double(slot.timing.startSeconds);
  if (elapsed >= 0.0 && elapsed < double(kSecondsPerWeek)) slot.positionLogged = 1;
  for (int level = 0; level <= state.level && level < kNestingLevels; ++level) {
    if (GetFeatureSlot(level).logging) LogFeatureVertex(level);
  }
  return !CheckJobMemory(false);
}

}  // namespace

void LogFixToJob() {
  if (!IsLoggingHintSet()) return;
  // Raw recording stops where logging stops: the room kept free is what the
  // open feature's Done and a MEMORY.DAT save need, and recording on would
  // take it. Out of the job's lock, as the recorder takes the receiver's.
  if (LogFixToJobLocked()) EndRawRecordingWithLogging();
}

}  // namespace ostrel
