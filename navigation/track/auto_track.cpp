/*
 * Picks the corners of a path as track points. Each fix far enough from the last one kept is a
 * step; once the path has left the newest track point by the speed-dependent threshold, one step
 * is saved as the reference direction and later steps are compared with it. On a sufficient turn
 * the previous fix is handed back and the reference is dropped, to be taken anew. The state lives
 * between calls, so a reset must give it a starting position first.
 */
#include "navigation/track/auto_track.h"

#include <cmath>

#include "frame/settings/settings_store.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/track/track_log.h"

namespace ostrel {
namespace {

constexpr double kMercatorCircle = 2001508679.6020572;
constexpr double kMercatorHalfCircle = 1000754339.8010286;
constexpr float kCoarseStep2 = 250000.0f;  // (10 m)^2 in Mercator units
constexpr float kDetailedStep2 = 40000.0f;  // (4 m)^2
// The square of 0.2, the sine of about 11.5 degrees.
constexpr float kTurnSine2 = 0.04000000000000001f;

struct AutoTrackState {
  int32_t mode;
  int32_t lastNorth;
  int32_t lastEast;
  int32_t refNorth;
  int32_t refEast;
  float refLength2;
  uint16_t directionSet;
};

AutoTrackState state{};

float ShortestStep2(int32_t mode) { return mode == 1 ? kCoarseStep2 : kDetailedStep2; }

// Squared distance from the last fix to the newest track point.
float DistanceFromNewestPoint2() {
  TrackPoint newest{};
  GetTrackPoint(newest, GetTrackLog().head);
  const double sN = double(state.lastNorth) - newest.mercatorY;
  // The difference is formed in 64 bits so that the subtraction itself cannot overflow.
  const double sE = WrapMercatorX(int32_t(int64_t(state.lastEast) - newest.mercatorX));
  return float(sE * sE + sN * sN);
}

// A step more than 90 degrees off the reference counts at once. Otherwise q is the squared sine of
// the angle between them, and that sine times the distance from the newest point must reach half
// the threshold distance. Right at the threshold this asks for a sine of 0.5 (30 degrees); from
// 2.5 times that distance on, the fixed minimum of 0.2 decides.
bool TurnedEnough(double dN, double dE, float d2, float s2, float threshold) {
  if (state.refLength2 < ShortestStep2(state.mode)) state.refLength2 = 1.0f;
  const double rN = state.refNorth;
  const double rE = state.refEast;
  if (rN * dN + rE * dE < 0) return true;
  const double cross = rN * dE - rE * dN;
  const double q = cross * cross / (double(state.refLength2) * d2);
  return q >= kTurnSine2 && q * s2 >= threshold * 0.25;
}

}  // namespace

// A difference of 1900000000 is more than half the circle and becomes -101508679, a short step the
// other way.
int32_t WrapMercatorX(int32_t dx) {
  double d = dx;
  if (d < -kMercatorHalfCircle) d += kMercatorCircle;
  if (d > kMercatorHalfCircle) d -= kMercatorCircle;
  return int32_t(d);
}

// Mercator lengths grow by 1 / cos latitude, which the division follows. Mode 2 at 5 m/s and
// cosine 0.5 gives 20 m, 2000 units and the result 4000000. Without a valid velocity the speed
// counts as 0.
float AutoTrackThreshold(float cosLatitude) {
  VelocityRecord v{};
  const float speed = GetVelocity(v) ? v.speed : 0.0f;
  const int32_t mode = ReadSetting(setting::TrackMode);
  const double base = mode == 1 ? 10.0 * speed + 30.0 : 2.0 * speed + 10.0;
  const double scaled = base * 50.0 / cosLatitude;
  return float(scaled * scaled);
}

int SelectAutoTrackPoint(int32_t& north, int32_t& east, int16_t reset, float cosLatitude) {
  if (reset != 0) {
    state.directionSet = 0;
    state.lastNorth = north;
    state.lastEast = east;
    return 1;
  }
  state.mode = ReadSetting(setting::TrackMode);
  if (state.mode != 1 && state.mode != 2) return 0;
  const double dN = double(north) - state.lastNorth;
  const double dE = WrapMercatorX(int32_t(int64_t(east) - state.lastEast));
  const float d2 = float(dE * dE + dN * dN);
  // The last position is not moved by a short step, so slow movement adds up until it passes the
  // limit.
  if (!(d2 > ShortestStep2(state.mode))) return 0;
  const float s2 = DistanceFromNewestPoint2();
  const float threshold = AutoTrackThreshold(cosLatitude);
  int result = 0;
  if (s2 < threshold) {
    result = 0;
  } else if (!state.directionSet) {
    state.refNorth = int32_t(dN);
    state.refEast = int32_t(dE);
    state.refLength2 = d2;
    state.directionSet = 1;
  } else if (TurnedEnough(dN, dE, d2, s2, threshold)) {
    result = 1;
  }
  // north and east are also the output, so the fix is saved before they may be overwritten with
  // the previous one.
  const int32_t fixNorth = north;
  const int32_t fixEast = east;
  if (result == 1) {
    north = state.lastNorth;
    east = state.lastEast;
    state.directionSet = 0;
  }
  state.lastNorth = fixNorth;
  state.lastEast = fixEast;
  return result;
}

}  // namespace ostrel
