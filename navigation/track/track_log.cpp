/*
 * Holds the one track ring and the ways to read it: a head and count checked before use, single
 * points copied out by slot, and steps back around the ring. Callers start at the head and walk
 * back with TrackSlotBefore. It also converts between radians and the integer Mercator coordinates
 * kept in each point.
 */
#include "navigation/track/track_log.h"

#include <cmath>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

constexpr float kMercatorLatitudeLimit = 1.553343034f;  // 89 degrees
constexpr float kMercatorLatitudeClamp = 1.5533430576f;
constexpr double kRadiansPerMercatorUnit = 3.1392246115209543e-9;

TrackLog trackLog{};

}  // namespace

TrackLog& GetTrackLog() { return trackLog; }

int GetTrackPoint(TrackPoint& point, int slot) {
  if (slot < 0 || slot >= kTrackPoints) return 0;
  CriticalSectionGuard lock(GlobalDataLock());
  AtomicSection atomic;
  point = trackLog.points[slot];
  return 1;
}

void GetTrackHeadAndCount(int16_t& head, int16_t& count) {
  AtomicSection atomic;
  head = trackLog.head;
  count = trackLog.count;
  if (head < 0 || head >= kTrackPoints || count < 0 || count > kTrackPoints) {
    head = kEmptyTrackHead;
    count = 0;
  }
}

int TrackSlotBefore(int slot, int back) {
  // The remainder keeps the sign of the dividend, so 5 places before slot 3 gives -2 and must
  // become 1998.
  const int s = (slot - back) % kTrackPoints;
  return s < 0 ? s + kTrackPoints : s;
}

void LatLonToMercatorInt(float latitude, float longitude, int32_t& x, int32_t& y) {
  // Towards a pole the logarithm below grows beyond int32_t; at 89 degrees it is about 4.74, which
  // keeps y near 1.51e9.
  if (latitude > kMercatorLatitudeLimit) latitude = kMercatorLatitudeClamp;
  if (latitude < -kMercatorLatitudeLimit) latitude = -kMercatorLatitudeClamp;
  x = int32_t(double(longitude) * kMercatorUnitsPerRadian);
  y = int32_t(std::log(std::tan(kQuarterPi + double(latitude) / 2)) * kMercatorUnitsPerRadian);
}

void MercatorIntToLatLon(int32_t x, int32_t y, double (&result)[2]) {
  result[0] = kHalfPi - 2 * std::atan(std::exp(-double(y) * kRadiansPerMercatorUnit));
  result[1] = double(x) * kRadiansPerMercatorUnit;
}

int ClearCounter(int16_t& word) {
  word = 0;
  return 0;
}

}  // namespace ostrel
