// Rounding for a reader with a range: the nearest value of the last decimal,
// halves away from zero, except that a value the range holds never rounds
// out of it (at an edge it goes one step inward); a value outside rounds as
// usual.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "frame/base/unit_format_number.h"

namespace ostrel {
namespace {

struct RoundCase {
  double value;
  int decimals;
  AcceptedRange range;
  double expected;
};

// GoogleTest names a failing case by its fields; as bytes it would read the
// padding nobody set.
void PrintTo(const RoundCase& c, std::ostream* os) {
  *os << c.value << " to " << c.decimals << " decimals in " << (c.range.lowExcluded ? "(" : "[") << c.range.low
      << ", " << c.range.high << (c.range.highExcluded ? ")" : "]") << " -> " << c.expected;
}

class RoundInsideTable : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundInsideTable, RoundsToTheNearestValueTheRangeHolds) {
  const RoundCase c = GetParam();
  EXPECT_DOUBLE_EQ(RoundInside(c.value, c.decimals, c.range), c.expected) << c.value;
}

constexpr AcceptedRange kAltitudes{-200.0, 17500.0, true, true};
constexpr AcceptedRange kLongitudeMinutes{0.0, 10800.0, false, true};
constexpr AcceptedRange kLatitudeMinutes{0.0, 5400.0};

INSTANTIATE_TEST_SUITE_P(
    Edges, RoundInsideTable,
    ::testing::Values(RoundCase{-199.6, 0, kAltitudes, -199.0},  // would be -200, which is excluded
                      RoundCase{-199.5, 0, kAltitudes, -199.0},
                      RoundCase{-199.4, 0, kAltitudes, -199.0},
                      RoundCase{17499.6, 0, kAltitudes, 17499.0},
                      RoundCase{17499.5, 0, kAltitudes, 17499.0},
                      RoundCase{-12.5, 0, kAltitudes, -13.0},  // away from zero inside
                      RoundCase{12.5, 0, kAltitudes, 13.0},
                      RoundCase{-200.0, 0, kAltitudes, -200.0},  // outside: as usual
                      RoundCase{-430.4, 0, kAltitudes, -430.0},
                      RoundCase{17500.2, 0, kAltitudes, 17500.0},
                      RoundCase{10799.9999, 3, kLongitudeMinutes, 10799.999},
                      RoundCase{10799.99999999, 3, kLongitudeMinutes, 10799.999},
                      RoundCase{10799.9994, 3, kLongitudeMinutes, 10799.999},
                      RoundCase{10800.0, 3, kLongitudeMinutes, 10800.0},
                      RoundCase{5399.9999, 3, kLatitudeMinutes, 5400.0},  // the end is taken
                      RoundCase{0.00049, 3, kLatitudeMinutes, 0.0},
                      RoundCase{0.25, 1, AcceptedRange{0.0, 0.3, false, true}, 0.2}));

TEST(RoundInside, ARangeWithoutARoundedValueAndNotANumberRoundAsUsual) {
  const AcceptedRange narrow{0.21, 0.29};
  EXPECT_DOUBLE_EQ(RoundInside(0.26, 1, narrow), 0.3) << "no tenth lies inside";
  EXPECT_TRUE(std::isnan(RoundInside(std::numeric_limits<double>::quiet_NaN(), 0, kAltitudes)));
  EXPECT_DOUBLE_EQ(RoundInside(2.5, -3, kAltitudes), 3.0) << "negative decimals count as none";
  EXPECT_DOUBLE_EQ(RoundInside(0.12345678949, 12, AcceptedRange{0.0, 1.0}), 0.123456789) << "at most nine";
}

}  // namespace
}  // namespace ostrel
