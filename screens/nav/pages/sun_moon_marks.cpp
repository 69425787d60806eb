/*
 * Recomputes the sun and moon only after a large enough change of position or GPS time. The
 * reference values move only with a computation, so slow drift adds up until it passes a limit.
 */
#include "screens/nav/pages/sun_moon_marks.h"

#include <cmath>
#include <cstdlib>

#include "frame/time/gps_clock.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {
namespace {
constexpr double kMove = kDegToRad;  // 1 degree
constexpr int32_t kSeconds = 241;
}  // namespace

bool SunMoonMarks::Update(double latitude, double longitude) {
  if (!IsPositionInRange(latitude, longitude)) {
    // No bodies for a position that is none; the next real one computes.
    *this = SunMoonMarks{};
    return true;
  }
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  const bool moved = std::fabs(latitude - latitude_) > kMove || std::fabs(longitude - longitude_) > kMove;
  // Widening to 64 bits keeps the difference from overflowing; a clock set back by 241 seconds
  // counts too.
  const bool later = week != week_ || std::abs(int64_t(seconds) - time_) >= kSeconds;
  if (!moved && !later) return false;
  latitude_ = latitude;
  longitude_ = longitude;
  time_ = seconds;
  week_ = week;
  ComputeSunMoonEvents(latitude, longitude, week, seconds, sky_);
  return true;
}

}  // namespace ostrel
