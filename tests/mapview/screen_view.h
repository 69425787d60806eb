// The view the map screen tests draw in: centred on 8 E 47 N at 1024
// pixels per degree, so that whole pixels are exact binary fractions of a
// degree.
#pragma once

namespace ostrel::testing {

inline constexpr double kViewScale = 1024.0;  // pixels per degree
inline constexpr double kViewLongitude = 8.0;
inline constexpr double kViewLatitude = 47.0;

}  // namespace ostrel::testing
