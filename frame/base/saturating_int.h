// The one saturating conversion of a double to a 32-bit integer. Converting
// a double that is out of range or not finite is undefined in C++, so every
// such conversion of the program goes through here.
#pragma once
#include <cstdint>

namespace ostrel {

// Truncation toward zero, saturated to the 32-bit range; NaN becomes 0.
constexpr int32_t TruncToInt32(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace ostrel
