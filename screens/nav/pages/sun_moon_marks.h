// The sun and the moon as the drawn navigation pages mark them: their
// altitude and azimuth at the fix, computed again only when the position
// moved by more than a degree of latitude or longitude or the GPS time moved
// by 241 seconds or more (or the week changed).
#pragma once
#include <cstdint>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/sun_moon.h"

namespace ostrel {

class SunMoonMarks {
 public:
  // True when the bodies were computed again. A position out of range
  // (IsPositionInRange) computes nothing and puts both below the horizon,
  // which is new too (true).
  bool Update(double latitude, double longitude);
  // Altitudes and azimuths in whole degrees; altitudes negative below the
  // horizon (both below until the first computation).
  const SunMoonSky& Sky() const { return sky_; }

 private:
  SunMoonSky sky_{-1, -1, 0, 0};
  double latitude_ = 4 * kPi;
  double longitude_ = 4 * kPi;
  int32_t time_ = 0;
  int16_t week_ = 0;
};

}  // namespace ostrel
