// The seconds of a minute, an hour and a day, and the one split of a count of
// seconds into hours, minutes and seconds that every clock text uses.
#pragma once
#include <cstdint>

namespace ostrel {

inline constexpr int32_t kSecondsPerMinute = 60;
inline constexpr int32_t kSecondsPerHour = 3600;
inline constexpr int32_t kSecondsPerDay = 86400;

struct ClockSplit {
  int64_t hours;  // not wrapped at a day
  int32_t minutes;
  int32_t seconds;
};

// Whole seconds into hours, minutes 0..59 and seconds 0..59; a negative
// count splits toward zero (every part 0 or negative).
constexpr ClockSplit SplitSeconds(int64_t seconds) {
  return {seconds / ostrel::kSecondsPerHour, static_cast<int32_t>(seconds / ostrel::kSecondsPerMinute % 60),
          static_cast<int32_t>(seconds % ostrel::kSecondsPerMinute)};
}

}  // namespace ostrel
