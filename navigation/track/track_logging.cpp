/*
 * Turns fixes into track points in two steps: LogFix decides and works out the new track length,
 * then its caller hands the same fix and length to Append. The decision comes from the automatic
 * turning-point selection or from the distance to the newest stored point. No other append may
 * come between the two steps, because the length depends on the ring as LogFix saw it. Append
 * updates the block's checksum from the old and new bytes, while Clear recounts it.
 */
#include "navigation/track/track_logging.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "geodesy/earth/quick_distance.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/track/auto_track.h"
#include "navigation/track/track_log.h"

namespace ostrel {
namespace {

constexpr float kTrackModeShares[] = {0.01f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f};  // modes 3..9
constexpr size_t kTrackHeaderOffset = offsetof(TrackLog, head);
constexpr size_t kTrackHeaderBytes = offsetof(TrackLog, checksum) - kTrackHeaderOffset;
constexpr double kMercatorToMetres = 0.02;

bool IsAutomatic(int32_t mode) { return mode == 1 || mode == 2; }

// Planar length of the segment between the two oldest points of a full log.
float OldestSegmentLength(const TrackLog& log, int16_t head) {
  // In a full ring the slot after the head is the oldest: with head 5, going back 1999 gives slot
  // 6 and going back 1998 gives slot 7.
  const TrackPoint& a = log.points[TrackSlotBefore(head, kTrackPoints - 1)];
  const TrackPoint& b = log.points[TrackSlotBefore(head, kTrackPoints - 2)];
  // Each axis is cut to whole metres before the root, so 1234 units count as 24 m rather than
  // 24.68.
  const double dx = int32_t(WrapMercatorX(int32_t(int64_t(b.mercatorX) - a.mercatorX)) * kMercatorToMetres);
  const double dy = int32_t((double(b.mercatorY) - a.mercatorY) * kMercatorToMetres);
  return float(std::sqrt(dx * dx + dy * dy));
}

// In automatic mode: asks the selection (true when asked). A chosen turning
// point replaces the fix's position.
bool AskAutomaticSelection(PositionFix& fix, int counter, bool& point, float cosLatitude) {
  int32_t x = 0;
  int32_t y = 0;
  LatLonToMercatorInt(float(fix.latitude), float(fix.longitude), x, y);
  // With no point appended since start-up the selection gets the same call as for an empty log.
  // Its answer is ignored, and false sends LogFix to the distance test.
  if (counter == 0) {
    SelectAutoTrackPoint(y, x, 1, cosLatitude);
    return false;
  }
  point = SelectAutoTrackPoint(y, x, 0, cosLatitude) == 1;
  if (point) {
    double position[2];
    MercatorIntToLatLon(x, y, position);
    fix.latitude = position[0];
    fix.longitude = position[1];
  }
  return true;
}

void StoreFreshChecksum(TrackLog& log) { log.checksum = int16_t(WordXorChecksum(&log, kTrackLogCheckedHalfwords)); }

}  // namespace

float TrackPointThreshold(int32_t mode, int32_t units) {
  if (mode == 1) return 30.0f;
  if (mode == 2) return 10.0f;
  if (mode < 3 || mode > 9) return 0.0f;
  const float longUnit = units == 0                                  ? kMetresPerNauticalMileFloat
                          : (units == 1 || units == 3 || units == 4) ? kMetresPerStatuteMileFloat
                                                                     : 1000.0f;
  // Mode 5 with units 0 gives a tenth of a nautical mile, 185.2 m.
  return longUnit * kTrackModeShares[mode - 3];
}

namespace track_log {

int LogFix(PositionFix& fix, float& length, int counter, int force) {
  // The forced mode is set before the test for 0, so a forced call can log even while TrackMode is
  // off.
  const int32_t mode = force ? 1 : ReadSetting(setting::TrackMode);
  if (mode == 0) return 0;
  const float cosLatitude = float(std::cos(fix.latitude));
  int16_t head = 0;
  int16_t count = 0;
  GetTrackHeadAndCount(head, count);
  if (count == 0) {
    if (IsAutomatic(mode)) {
      int32_t x = 0, y = 0;
      LatLonToMercatorInt(float(fix.latitude), float(fix.longitude), x, y);
      SelectAutoTrackPoint(y, x, 1, cosLatitude);
    }
    length = 0.0f;
    return 1;
  }
  bool point = false;
  const bool asked = IsAutomatic(mode) && AskAutomaticSelection(fix, counter, point, cosLatitude);
  TrackPoint newest{};
  GetTrackPoint(newest, head);
  // Measured after the selection, which may have moved the fix, so the length grows by the step to
  // the point that will be stored.
  float d = QuickDistance(fix.latitude, fix.longitude, newest.latitude, newest.longitude);
  if (!asked) point = d >= TrackPointThreshold(mode, ReadSetting(setting::DistanceUnits));
  if (!point) return 0;
  length = LengthAfterAppending(d);
  return 1;
}

float LengthAfterAppending(float step) {
  AtomicSection atomic;
  const TrackLog& log = GetTrackLog();
  int16_t head = 0;
  int16_t count = 0;
  GetTrackHeadAndCount(head, count);
  // Must run before Append, while the oldest point is still in the slot that the new one will
  // overwrite.
  if (count == kTrackPoints) step -= OldestSegmentLength(log, head);
  return log.length + step;
}

void Append(const PositionFix& fix, float length) {
  AtomicSection atomic;
  TrackLog& log = GetTrackLog();
  int16_t head = 0;
  int16_t count = 0;
  GetTrackHeadAndCount(head, count);
  // An empty or damaged log reads as head 1999, so its first point lands in slot 0.
  const int slot = (head + 1) % kTrackPoints;
  TrackPoint point{};
  point.secondsOfWeek = fix.secondsOfWeek;
  point.latitude = float(fix.latitude);
  point.longitude = float(fix.longitude);
  point.height = fix.height;
  LatLonToMercatorInt(point.latitude, point.longitude, point.mercatorX, point.mercatorY);
  point.week = fix.week;
  uint16_t checksum = uint16_t(log.checksum);
  // The update needs the slot's old bytes as well as the new ones, so it comes before the
  // assignment.
  checksum = UpdateWordXorChecksum(checksum, slot * sizeof(TrackPoint), &log.points[slot], &point, sizeof point);
  log.points[slot] = point;
  // Head, count and length change together; their old bytes are saved first for the second
  // checksum update.
  uint8_t before[kTrackHeaderBytes];
  std::memcpy(before, &log.head, kTrackHeaderBytes);
  log.head = int16_t(slot);
  log.count = int16_t(count < kTrackPoints ? count + 1 : kTrackPoints);
  log.length = length;
  checksum = UpdateWordXorChecksum(checksum, kTrackHeaderOffset, before, &log.head, kTrackHeaderBytes);
  log.checksum = int16_t(checksum);
}

void Clear() {
  CriticalSectionGuard lock(GlobalDataLock());
  AtomicSection atomic;
  TrackLog& log = GetTrackLog();
  log.head = kEmptyTrackHead;
  log.count = 0;
  log.reserved = 0;
  StoreFreshChecksum(log);
}

void ClearAndRedraw() {
  Clear();
  RequestMapRefresh(kMapRefreshFull);
}

}  // namespace track_log
}  // namespace ostrel
