// The built-in pictures of the 42 waypoint icons: 16-colour palette images
// (index 255 transparent), 13 x 13 pixels, but for the city dots: "Large
// City", "Medium City" and "Small City" 4 x 4, "Major City" 8 x 8.
#pragma once
#include "platform/gui/core/display.h"

namespace ostrel {

constexpr int kWaypointIconSize = 13;
constexpr int kCityDotSize = 4;
constexpr int kMajorCityDotSize = 8;
constexpr int kIconLargeCity = 19;
constexpr int kIconMajorCity = 21;
constexpr int kIconMediumCity = 23;
constexpr int kIconSmallCity = 34;

// The picture of icon 0..41 (built on first use; an index outside gives
// icon 0's).
const gui::GuiBitmap& BuiltInWaypointIcon(int icon);

}  // namespace ostrel
