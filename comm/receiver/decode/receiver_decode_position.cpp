/*
 * Reads the text position sentence and opens the epoch that the measurements and the binary
 * position message then fill and close. ReadPositionSentence checks separators and ranges, and
 * DecodePosition picks one of three paths: an empty position invalidates the fix, a sentence with
 * blank coordinates is ignored, and a real one fills the working fix. Opening an epoch resets the
 * counts in the shared block, the snapshot and the SBAS list, so new entries start at index 0.
 */
#include "comm/receiver/decode/receiver_decode_position.h"

#include <cmath>
#include <cstring>

#include "comm/receiver/decode/receiver_decode_fields.h"
#include "comm/receiver/messages/receiver_field_readers.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "frame/base/critical_section.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/fix/averaging_start_time.h"
#include "frame/base/gps_time.h"

namespace ostrel {
namespace {

constexpr double kMpsPerKmh = 0.2777777777777778;
// Scales by a tenth and reverses the sign: a sentence value of 20 is stored as -2.
constexpr double kVerticalScale = -0.1;
constexpr size_t kModeByte = 11;
constexpr size_t kSatellitesByte = 13;
constexpr int kFewestSatellitesForFix = 3;

// The finite check refuses NaN and infinities; both limits are inclusive.
bool InRange(double value, double lowest, double highest) {
  return std::isfinite(value) && value >= lowest && value <= highest;
}

// The fields after the time of day: position, height, the empty field, the
// velocity and the dilutions of precision.
bool ReadPositionFields(SentenceCursor& c, PositionSentence& out) {
  // Emptiness has to be tested before parsing, which moves the cursor past the field. A blank
  // coordinate can thus be told from a real 0.
  const bool latitudeGiven = !c.FieldEmpty();
  out.latitude = ParseLatitude(c.Position(), c.Out());
  if (!c.Comma()) return false;
  const bool longitudeGiven = !c.FieldEmpty();
  out.longitude = ParseLongitude(c.Position(), c.Out());
  out.positionGiven = latitudeGiven && longitudeGiven;
  if (!c.Comma()) return false;
  out.heightGiven = !c.FieldEmpty();
  out.height = ParseSignedDecimal(c.Position(), 5, 3, c.Out());
  if (!c.Comma() || !c.Comma()) return false;  // the seventh field stays empty
  out.course = ParseDecimal(c.Position(), 5, 3, c.Out());
  if (!c.Comma()) return false;
  out.speedKmh = ParseDecimal(c.Position(), 5, 3, c.Out());
  if (!c.Comma()) return false;
  out.vertical = ParseSignedDecimal(c.Position(), 5, 3, c.Out());
  double* dops[] = {&out.pdop, &out.hdop, &out.vdop};
  for (double* dop : dops) {
    if (!c.Comma()) return false;
    *dop = ParseDecimal(c.Position(), 2, 1, c.Out());
  }
  if (!c.Comma()) return false;
  // Parsed just to move the cursor, so that the end of the sentence can be checked.
  ParseDecimal(c.Position(), 2, 1, c.Out());  // TDOP
  return c.AtEnd();
}

bool InRange(const PositionSentence& s) {
  return InRange(s.latitude, -90.0, 90.0) && InRange(s.longitude, -180.0, 180.0) &&
         InRange(s.course, 0.0, 360.0);
}

// Opens a new epoch. The block's count is reset under the lock because the recorder copies the
// block from another thread.
void ClearEpochCounts(ReceiverDecodeState& state) {
  state.lastLeft = kNoLeftCount;
  WorkingSbasSatelliteList().count = 0;
  state.epochState = kEpochPositionReceived;
  {
    CriticalSectionGuard lock(ReceiverDataLock());  // the recorder's lock on the block
    GetReceiverEpochRecord().epoch.count = 0;
  }
  WorkingSatelliteSnapshot().count = 0;
}

void DecodeEmptyPosition(ReceiverDecodeState& state) {
  state.positionValid = 0;
  SetStatusBitsUnderFixLock(0, kStatusReceiverFix);
  WorkingSatelliteSnapshot().count = 0;
  SetAveragingStartTime(kNotAveraging);
  PublishEmptySatelliteSnapshot();
  // Measurements are still accepted after an empty position, which keeps the channel table
  // current; with positionValid at 0 the epoch cannot complete.
  ClearEpochCounts(state);
}

void FillWorkingFix(const PositionSentence& s, ReceiverWorkingFix& w) {
  PositionFix& fix = w.fix;
  fix.latitude = s.latitude * kDegToRad;
  fix.longitude = s.longitude * kDegToRad;
  fix.height = static_cast<float>(s.height);
  fix.pdop = static_cast<float>(s.pdop);
  fix.hdop = static_cast<float>(s.hdop);
  fix.vdop = static_cast<float>(s.vdop);
  // Without a height a fix has two dimensions, as the satellite page is to
  // show it; with one, the receiver marks a 2D fix by a VDOP of 0 beside a
  // PDOP.
  fix.fixMode = (!s.heightGiven || (s.vdop == 0.0 && s.pdop != 0.0)) ? 2 : 3;
  fix.noHeight = s.heightGiven ? 0 : 1;
  // The correction mark goes to one of two flags, depending on whether SBAS is in use, so sbas and
  // differential are not both set.
  const uint8_t corrected = s.mode == '1' ? 1 : 0;
  const bool sbas = SbasInUseFlag.load() != 0;
  fix.sbas = sbas ? corrected : 0;
  fix.differential = sbas ? 0 : corrected;
  // The measurements that follow rebuild the list of used satellites from the start.
  fix.satellitesUsed = 0;
  std::memset(fix.satellites, 0, sizeof fix.satellites);

  VelocityRecord& v = w.velocity;
  const double speed = s.speedKmh * kMpsPerKmh;
  const double course = s.course * kDegToRad;
  v.speed = v.speedCopy = static_cast<float>(speed);
  v.course = v.courseCopy = static_cast<float>(course);
  // Course runs clockwise from north, so the sine gives east: 36 km/h at 90 degrees is 10 m/s east
  // and about 0 north.
  v.east = speed * std::sin(course);
  v.north = speed * std::cos(course);
  v.vertical = kVerticalScale * s.vertical;
}

}  // namespace

bool ReadPositionSentence(const ReceiverFrame& frame, PositionSentence& out) {
  out = {};
  // The length check covers the fixed bytes read next: the mode at 11 and its comma at 12.
  if (frame.data == nullptr || frame.length <= kSatellitesByte + 2) return false;
  out.mode = frame.data[kModeByte];
  // The mode must be exactly one character; a comma in its place means that the field is empty.
  if (out.mode == ',' || frame.data[kModeByte + 1] != ',') return false;
  SentenceCursor c(frame, kSatellitesByte);
  out.satellites = static_cast<int>(ParseDigits(c.Position(), 2, c.Out()));
  if (!c.Comma()) return false;
  // The time of day is checked but not kept; the epoch takes its time from the binary position
  // message.
  const double timeOfDay = ParseTimeOfDay(c.Position(), c.Out());
  if (!InRange(timeOfDay, 0.0, kSecondsPerDay) || !c.Comma()) return false;
  return ReadPositionFields(c, out) && InRange(out);
}

void DecodePosition(const PositionSentence& s) {
  ReceiverDecodeState& state = GetReceiverDecodeState();
  // Without a known GPS week the sentence changes nothing, not even the epoch state.
  if (state.time.week == 0) return;
  // Zeros alone do not make a position empty; the satellite count must also be below three.
  const bool empty = s.satellites < kFewestSatellitesForFix && s.latitude == 0.0 && s.longitude == 0.0 &&
                     s.height == 0.0;
  if (empty) {
    DecodeEmptyPosition(state);
    return;
  }
  // Leaves the previous fix and epoch state as they were, rather than storing blank coordinates as
  // 0.
  if (!s.positionGiven) return;
  FillWorkingFix(s, state.working);
  state.positionValid = 1;
  ClearEpochCounts(state);
}

void DecodeReceiverGone() {
  ReceiverDecodeState& state = GetReceiverDecodeState();
  DecodeEmptyPosition(state);
  // Has to follow DecodeEmptyPosition, which leaves an epoch open; idle makes late measurements be
  // refused.
  state.epochState = kEpochIdle;
}

}  // namespace ostrel
