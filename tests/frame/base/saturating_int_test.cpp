/*
 * Checks that a double becomes a 32-bit integer by dropping its fraction, with values beyond the
 * range held at the nearest limit and not-a-number giving 0.
 */
#include "frame/base/saturating_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

TEST(SaturatingIntTest, TruncatesAndSaturatesEveryDouble) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int32_t expected;
  };
  // 2147483646.9 still truncates to 2147483646, one below the maximum.
  const Case cases[] = {
      {0.0, 0},
      {2.9, 2},
      {-2.9, -2},
      {2147483646.9, 2147483646},
      {2147483647.0, INT32_MAX},
      {1e300, INT32_MAX},
      {kInf, INT32_MAX},
      {-2147483647.9, -2147483647},
      {-2147483648.0, INT32_MIN},
      {-kInf, INT32_MIN},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncToInt32(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace ostrel
