/*
 * Accepts each offered fix as a track point, writes it into the ring and can empty the ring again.
 * LogFix returns the stored length, which its caller passes on to Append. Both changing functions
 * finish with a checksum over the whole block, still inside the atomic section.
 */
#include "navigation/track_logging.h"

#include <cstddef>

#include "frame/atomic_section.h"
#include "frame/critical_section.h"
#include "frame/word_xor_checksum.h"
#include "mapview/map_refresh_flags.h"
#include "navigation/track_log.h"

namespace ostrel::track_log {
namespace {

constexpr int16_t kEmptyHead = kTrackPoints - 1;
constexpr uint16_t kCheckedHalfwords = offsetof(TrackLog, checksum) / 2;

void StoreChecksum(TrackLog& log) { log.checksum = int16_t(WordXorChecksum(&log, kCheckedHalfwords)); }

}  // namespace

int LogFix(PositionFix& /*fix*/, float& length, int /*counter*/, int /*force*/) {
  AtomicSection atomic;
  length = GetTrackLog().length;
  return 1;
}

void Append(const PositionFix& fix, float length) {
  AtomicSection atomic;
  TrackLog& log = GetTrackLog();
  // Head 1999, which also marks the empty ring, and a head out of range lead to slot 0; head 7
  // leads to slot 8.
  int16_t slot = int16_t(log.head >= kEmptyHead || log.head < 0 ? 0 : log.head + 1);
  TrackPoint& point = log.points[slot];
  point = TrackPoint{};
  point.secondsOfWeek = fix.secondsOfWeek;
  point.latitude = float(fix.latitude);
  point.longitude = float(fix.longitude);
  point.height = fix.height;
  point.week = fix.week;
  log.head = slot;
  if (log.count < kTrackPoints) ++log.count;
  log.length = length;
  StoreChecksum(log);
}

void ClearAndRedraw() {
  {
    CriticalSectionGuard lock(GlobalDataLock());
    AtomicSection atomic;
    TrackLog& log = GetTrackLog();
    log.head = kEmptyHead;
    log.count = 0;
    log.reserved = 0;
    StoreChecksum(log);
  }
  // Requested after the inner block has released the lock and the atomic section.
  RequestMapRefresh(kMapRefreshFull);
}

}  // namespace ostrel::track_log
