// The unit lengths and their twins hold the exact values the conversions
// were written with: moving them into one home changed no bit.
#include "frame/base/unit_lengths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace ostrel {
namespace {

// Returns the value's bit pattern, so a comparison allows no tolerance at all and a failure shows
// how far apart the last places are. The branch must be chosen at compile time, because a cast
// between types of different size does not compile.
template <class T>
auto Bits(T v) {
  if constexpr (sizeof(T) == 4) return std::bit_cast<uint32_t>(v);
  else return std::bit_cast<uint64_t>(v);
}

TEST(UnitLengthsTest, DoublesAreTheWrittenValues) {
  struct Case {
    const char* name;
    double value;
    double written;
  };
  // The two feet differ by about two parts in a million, the survey foot being 1200/3937 of a
  // metre, so swapping them would pass a loose comparison. The derived rows check that a product
  // or quotient of the constants gives the same bits as the written one.
  const Case cases[] = {
      {"foot", kMetresPerFoot, 0.3048},
      {"survey foot", kMetresPerSurveyFoot, 0.3048006096012192},
      {"feet per metre", kFeetPerMetre, 3.280839895013123},
      {"survey feet per metre", kSurveyFeetPerMetre, 3.2808333333333337},
      {"yard", kMetresPerYard, 0.9144},
      {"statute mile", kMetresPerStatuteMile, 1609.344},
      {"nautical mile", kMetresPerNauticalMile, 1852.0},
      {"foot in millimetres", kMetresPerFoot * 1000, 304.8},
      {"yards per nautical mile", kMetresPerNauticalMile / kMetresPerYard, 1852.0 / 0.9144},
  };
  for (const Case& c : cases) EXPECT_EQ(Bits(c.value), Bits(c.written)) << c.name;
}

TEST(UnitLengthsTest, FloatTwinsAreTheWrittenSinglePrecisionValues) {
  struct Case {
    const char* name;
    float value;
    float written;
  };
  // The survey foot's reciprocal appears twice, as a quotient and as a rounded decimal, and both
  // must give the same float. The reciprocals of the miles are divided in single precision on both
  // sides.
  const Case cases[] = {
      {"foot", kMetresPerFootFloat, 0.3048f},
      {"survey foot", kMetresPerSurveyFootFloat, 0.3048006f},
      {"feet per metre", kFeetPerMetreFloat, 3.2808399f},
      {"survey feet per metre", kSurveyFeetPerMetreFloat, 3937.0f / 1200.0f},
      {"survey feet per metre, as a table quotes it", kSurveyFeetPerMetreFloat, 3.2808332f},
      {"statute mile", kMetresPerStatuteMileFloat, 1609.344f},
      {"nautical mile", kMetresPerNauticalMileFloat, 1852.0f},
      {"per statute mile", 1.0f / kMetresPerStatuteMileFloat, 1.0f / 1609.344f},
      {"per nautical mile", 1.0f / kMetresPerNauticalMileFloat, 1.0f / 1852.0f},
      {"ten nautical miles", static_cast<float>(10 * kMetresPerNauticalMile), 18520.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(Bits(c.value), Bits(c.written)) << c.name;
}

// The values a feature fixes are not the twins of the common ones.
TEST(UnitLengthsTest, FixedValuesStayApartFromTheCommonOnes) {
  // Replacing one of these constants with the common one would change the results of the code that
  // uses it, so each pair must stay unequal.
  EXPECT_NE(kAttributeMetresPerNauticalMile, kMetresPerNauticalMile);
  EXPECT_NE(Bits(kScaleBarNauticalMilesPerMetre), Bits(1.0f / kMetresPerNauticalMileFloat));
  EXPECT_NE(Bits(kScaleBarStatuteMilesPerMetre), Bits(1.0f / kMetresPerStatuteMileFloat));
  EXPECT_NE(kProfileSurveyFeetPerMetre, kSurveyFeetPerMetre);
  EXPECT_NE(kProfileMetresPerSurveyFoot, kMetresPerSurveyFoot);
}

}  // namespace
}  // namespace ostrel
