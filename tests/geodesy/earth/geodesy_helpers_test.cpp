// Quick distance, digit readers and whole-degree tables.
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/earth/degree_tables.h"
#include "geodesy/digits/digit_readers.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/quick_distance.h"
#include "tests/geodesy/degrees.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

using testing::Rad;

TEST(DegreeTablesTest, TablesHoldWholeDegreeSines) {
  for (int n = 0; n <= 90; ++n) {
    double exact = std::sin(Rad(n));
    EXPECT_NEAR(SineDegreeTable(n), exact, 1e-7) << n;
    // The integer table is cut, not rounded: 65536 times the sine of 60 degrees is 56755.84 and
    // the entry is 56755. The added 1e-9 keeps a product that comes out a hair below a whole
    // number, as may happen at 30 degrees, from being cut to 32767 instead of 32768.
    EXPECT_EQ(SineQ16Table(n), static_cast<int32_t>(65536 * exact + 1e-9)) << n;
  }
  EXPECT_EQ(SineQ16Table(30), 32768);
  EXPECT_EQ(SineQ16Table(89), 65526);
}

// The ten-digit tables are the fourteen-digit cosines rounded: each entry
// is the decimal of ten significant digits nearest the cosine.
TEST(DegreeTablesTest, TenDigitTablesAreTheCosinesRounded) {
  for (int n = 0; n <= 90; ++n) {
    const double c = std::cos(Rad(n));
    EXPECT_NEAR(kCosDegrees[size_t(n)], c, 1e-14) << n;
    // One unit of the tenth significant digit. For 87 degrees the cosine is 0.0523, the floor of
    // its logarithm is -2 and the unit 1e-11, so the entry may be off by 5e-12. At 90 degrees the
    // computed cosine is only rounding noise and its logarithm would mean nothing, hence the 0.
    const double digit = n == 90 ? 0.0 : std::pow(10.0, std::floor(std::log10(c)) - 9);
    // The square needs a unit of its own because its leading digit can move: the cosine of 72
    // degrees is 0.309, its square 0.095.
    const double digitSquared = n == 90 ? 0.0 : std::pow(10.0, std::floor(std::log10(c * c)) - 9);
    EXPECT_NEAR(kCosDegreesTenDigits[size_t(n)], c, digit * 0.5 + 1e-15) << n;
    EXPECT_NEAR(kCosSquaredDegreesTenDigits[size_t(n)], c * c, digitSquared * 0.5 + 1e-15) << n;
  }
  struct Case {
    double value;
    double written;
  };
  const Case cases[] = {
      {kCosDegreesTenDigits[45], 0.7071067812},   {kCosDegreesTenDigits[87], 0.05233595624},
      {kCosDegreesTenDigits[1], 0.9998476952},    {kCosSquaredDegreesTenDigits[0], 1.0},
      {kCosSquaredDegreesTenDigits[60], 0.25},    {kCosDegreesTenDigits[90], 0.0},
  };
  // Exact equality shows that the entries are the very doubles these decimals give, not merely
  // close to them.
  for (const Case& c : cases) EXPECT_EQ(c.value, c.written);
}

TEST(DegreeTablesTest, SinCosByDegreeTableRoundsAndFolds) {
  double s, c;
  SinCosByDegreeTable(Rad(-30), s, c);
  // The sine is entry 30 with its sign turned, and the cosine is read from the same table at 90 -
  // 30 = 60.
  EXPECT_EQ(s, -0.5);
  EXPECT_EQ(c, SineDegreeTable(60));
  SinCosByDegreeTable(Rad(0.4), s, c);
  // The angle is rounded to a whole degree before the lookup, so 0.4 degrees gives exactly the
  // values of 0 degrees.
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(c, 1.0);
  // Steps of 7 share no factor with 360, so the angles fall on different degrees in all four
  // quadrants, over two turns either way.
  for (int d = -720; d <= 720; d += 7) {
    SinCosByDegreeTable(Rad(d), s, c);
    EXPECT_NEAR(s, std::sin(Rad(d)), 1e-7) << d;
    EXPECT_NEAR(c, std::cos(Rad(d)), 1e-7) << d;
  }
  SinCosByDegreeTable(NAN, s, c);
  // NaN is treated like 0 degrees. The loop ended at 715 degrees with a cosine of about 0.996, so
  // the 1 cannot be left over from it.
  EXPECT_EQ(c, 1.0);
}

TEST(DegreeTablesTest, SinCosQ16Quadrants) {
  // The sign is applied after the cut, so values shrink towards zero: at 135 degrees 46340.95
  // becomes 46340 for the sine and -46340 for the cosine. The last two rows check that 360 and
  // negative angles are folded into one turn.
  struct Case {
    int32_t degrees, sin, cos;
  } cases[] = {{0, 0, 65536},     {90, 65536, 0},     {180, 0, -65536},  {270, -65536, 0},
               {30, 32768, 56755}, {135, 46340, -46340}, {359, -1143, 65526}, {360, 0, 65536},
               {-90, -65536, 0}};
  for (const Case& c : cases) {
    int32_t s = 0, co = 0;
    SinCosQ16(c.degrees, s, co);
    EXPECT_EQ(s, c.sin) << c.degrees;
    EXPECT_EQ(co, c.cos) << c.degrees;
  }
}

TEST(DigitReadersTest, FirstRunOfDigitsWithinTheFirstCharacters) {
  // The count limits the characters looked at, including those skipped before the number: 3 sees
  // only "ab1" and gives 1. With 6 the 'c' ends the run, so the later 3 is not added.
  EXPECT_EQ(ParseDecimalDigits("ab12c3", 6), 12u);
  EXPECT_EQ(ParseDecimalDigits("ab12c3", 1), 0u);
  EXPECT_EQ(ParseDecimalDigits("ab12c3", 3), 1u);
  // A minus sign is skipped like any other character that is not a digit, so the result has no
  // sign.
  EXPECT_EQ(ParseDecimalDigits("-45", 3), 45u);
  EXPECT_EQ(ParseDecimalDigits("no digits", 9), 0u);
  EXPECT_EQ(ParseDecimalDigits("123", 0), 0u);
  EXPECT_EQ(ParseDecimalDigits("123", -4), 0u);
  EXPECT_EQ(ParseHexDigits("1F", 2), 31u);
  EXPECT_EQ(ParseHexDigits("x:aB9z", 6), 0xAB9u);
  EXPECT_EQ(ParseHexDigits("g7", 2), 7u);
}

TEST(DigitReadersTest, StopsAtTheEndOfAShorterText) {
  char text[4] = {'4', '2', '\0', '9'};
  EXPECT_EQ(ParseDecimalDigits(text, 4), 42u);
  // The count allows 50 characters but the text ends at once; reading on would leave the literal.
  EXPECT_EQ(ParseDecimalDigits("", 50), 0u);
}

// Against the great circle on the same sphere (GeographicLib with f = 0).
TEST(QuickDistanceTest, FollowsTheGreatCircleWithinItsRounding) {
  GeographicLib::Geodesic sphere(testing::kEarthRadius, 0.0);
  struct Case {
    double lat1, lon1, lat2, lon2, tolerance;  // tolerance: share of the distance
  } cases[] = {
      {0, 0, 1, 0, 1e-6},       {45.2, 7.1, 45.3, 7.3, 0.01},  {-33, 151, -34, 150, 0.02},
      {60, 10, 61.5, 14, 0.03}, {10, 20, 40, 50, 0.02},         {-50, -70, 35, 140, 0.01},
      {0, -179, 0, 179, 0.01},  {89, 0, -89, 180, 0.01},
      // Across the 180th meridian, a few metres to a few degrees apart.
      {0, 179.9997, 0, -179.9997, 1e-3}, {-41.3, -179.99, -41.29, 179.995, 0.01}, {10, 175, 12, -178, 0.03},
  };
  for (const Case& c : cases) {
    double expected;
    sphere.Inverse(c.lat1, c.lon1, c.lat2, c.lon2, expected);
    float ours = QuickDistance(Rad(c.lat1), Rad(c.lon1), Rad(c.lat2), Rad(c.lon2));
    // The extra metre covers the shortest pair: 0.0006 degrees is about 67 m, and a thousandth of
    // that would allow only 7 cm.
    EXPECT_NEAR(ours, expected, c.tolerance * expected + 1.0) << c.lat1 << " " << c.lon1;
  }
  EXPECT_NEAR(QuickDistance(0, 0, Rad(1), 0), float(testing::kMetresPerDegree), 1.0f);
}

// The same place written with longitudes a whole turn apart takes the
// spherical path; the table's rounding would push the cosine past 1 there.
TEST(QuickDistanceTest, SamePlaceAcrossTheWholeTurnIsNearZeroNotNan) {
  for (int lat = -89; lat <= 89; ++lat) {
    float d = QuickDistance(Rad(lat), -kPi, Rad(lat), kPi);
    EXPECT_TRUE(std::isfinite(d)) << lat;
    EXPECT_LT(d, 2000.0f) << lat;  // the table has eight correct digits
  }
}

}  // namespace
}  // namespace ostrel
