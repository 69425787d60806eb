/*
 * Answers false for every source and ignores both arguments throughout.
 */
#include "screens/nav/profile/open_elevation_profile.h"

namespace ostrel {

bool OpenElevationProfile(int32_t, int16_t) { return false; }

}  // namespace ostrel
