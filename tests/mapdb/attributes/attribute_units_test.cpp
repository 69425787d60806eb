/*
 * Checks how attribute values are converted between units and written as text. Conversion factors
 * are compared with a table generated from GNU units, then with fixed cases that also cover units
 * the conversion does not know. The choice of a display unit is tested by itself on plain factor
 * arrays. The remaining tests go through Format, which runs the number formatter on a marked
 * buffer, and cover whole texts, cuts to a capacity, and infinite, NaN and huge values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "mapdb/attributes/attribute_units.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace {

// A value in unit from, multiplied by factor, is the same quantity in unit to.
struct FactorRow {
  uint8_t from, to;
  double factor;
};
// From GNU units (make_unit_factor_table.py).
constexpr FactorRow kGnuUnitsFactors[] = {
#include "tests/mapdb/unit_factor_table.inc"
};

// The buffer is filled with # first, so a text that lacks its terminator shows the marks in the
// comparison. It is larger than the default capacity of 52.
std::string Format(double value, uint8_t group, uint8_t unit, size_t capacity = 52, int extra = 1) {
  char out[64];
  std::memset(out, '#', sizeof out);
  FormatAttributeNumber(value, {group, unit}, out, capacity, extra);
  return out;
}

TEST(AttributeUnits, FactorsAgreeWithGnuUnits) {
  // The tolerance scales with the factor, so large and small factors are held to the same relative
  // precision.
  for (const FactorRow& row : kGnuUnitsFactors) {
    EXPECT_NEAR(AttributeUnitFactor(row.from, row.to), row.factor, 1e-12 * row.factor) << int(row.from) << " "
                                                                                          << int(row.to);
  }
  // Units of different quantities have no factor between them, and 0 reports that.
  EXPECT_EQ(AttributeUnitFactor(kUnitMetre, kUnitSecond), 0);
}

TEST(AttributeUnits, ConversionsToMetric) {
  // Each case converts the value 10, so inches must give 25.4 centimetres. A factor of 1 means the
  // number stays as it was; where group and unit do not fit together or are unknown, the pair
  // becomes none as well.
  struct Case {
    uint8_t group, unit;
    double factor;
    uint8_t toGroup, toUnit;
  } cases[] = {
      {kQuantityLength, kUnitInch, 2.54, kQuantityLength, kUnitCentimetre},
      {kQuantityLength, kUnitFoot, testing::kFoot, kQuantityLength, kUnitMetre},
      {kQuantityLength, kUnitMile, 1.609344, kQuantityLength, kUnitKilometre},
      {kQuantityLength, kUnitNauticalMile, 1.853, kQuantityLength, kUnitKilometre},  // the map's 1853 m mile
      {kQuantitySpeed, kUnitMilePerHour, 1.609344, kQuantitySpeed, kUnitKmPerHour},
      {kQuantitySpeed, kUnitKnot, 1.853, kQuantitySpeed, kUnitKmPerHour},
      {kQuantityLength, kUnitMetre, 1, kQuantityLength, kUnitMetre},
      {kQuantityWeight, kUnitTonne, 1, kQuantityWeight, kUnitTonne},
      {kQuantityAngle, kUnitArcMinute, 1, kQuantityAngle, kUnitArcMinute},
      {kQuantityLength, kUnitSecond, 1, kQuantityNone, kUnitNone},  // unit of another group
      {7, kUnitMetre, 1, kQuantityNone, kUnitNone},
      {kQuantitySpeed, 200, 1, kQuantityNone, kUnitNone},
  };
  for (const Case& c : cases) {
    AttributeQuantityValue v = ConvertAttributeUnit(10, {c.group, c.unit});
    EXPECT_DOUBLE_EQ(v.value, 10 * c.factor) << int(c.unit);
    EXPECT_EQ(v.pair, (AttributeUnitPair{c.toGroup, c.toUnit})) << int(c.unit);
  }
  // The imperial factors are GNU units' too.
  for (const FactorRow& row : kGnuUnitsFactors) {
    // Nautical miles and knots are left out because the cases above hold them to 1853 m, while the
    // international nautical mile is 1852 m.
    if ((row.from == kUnitInch && row.to == kUnitCentimetre) || (row.from == kUnitFoot && row.to == kUnitMetre) ||
        (row.from == kUnitMile && row.to == kUnitKilometre) ||
        (row.from == kUnitMilePerHour && row.to == kUnitKmPerHour)) {
      EXPECT_DOUBLE_EQ(ConvertAttributeUnit(1, {AttributeUnitGroup(row.from), row.from}).value, row.factor);
    }
  }
}

TEST(AttributeUnits, PickDisplayUnitTriesTheLargestFirst) {
  const double factors[] = {1000, 100, 1, 0.001};  // from metres to mm, sm, m, km
  // 1500 m is 1.5 km, so index 3 wins. 0.5 m is only 0.0005 km and 0.5 m but 50 sm, which gives
  // index 1.
  EXPECT_EQ(PickDisplayUnit(1500, factors), 3u);
  EXPECT_EQ(PickDisplayUnit(0.5, factors), 1u);
  EXPECT_EQ(PickDisplayUnit(0.0004, factors), 0u);  // none qualifies: the first
  // The list limits the choice to mm and km, smallest first. The result is still an index into
  // factors, not a place in the list: 2000 gives 3, although km is at place 1.
  const uint8_t kmThenMm[] = {0, 3};
  EXPECT_EQ(PickDisplayUnit(0.5, factors, kmThenMm), 0u);
  EXPECT_EQ(PickDisplayUnit(2000, factors, kmThenMm), 3u);
  // Comparisons with NaN are false, so no unit qualifies and the first is returned.
  EXPECT_EQ(PickDisplayUnit(std::nan(""), factors), 0u);
}

TEST(AttributeUnits, TextsOfValues) {
  struct Case {
    double value;
    uint8_t group, unit;
    // Whole numbers are written without decimals and others with six. The space after the number
    // stays even when there is no unit, as in "5 ". Degrees beyond a full turn are brought back,
    // 400 to 40 and -370 to 350, but -10 keeps its sign.
    const char* text;
  } cases[] = {
      {1500, kQuantityLength, kUnitMetre, "1.500000 km"},
      {2000, kQuantityLength, kUnitMetre, "2 km"},
      {0.5, kQuantityLength, kUnitMetre, "50 sm"},
      {0.004, kQuantityLength, kUnitMetre, "4 mm"},
      {3, kQuantityLength, kUnitNauticalMile, "5.559000 km"},
      {90, kQuantityTime, kUnitSecond, "1.500000 min"},
      {7200, kQuantityTime, kUnitSecond, "2 hr"},
      {400, kQuantityAngle, kUnitDegree, "40 deg"},
      {-10, kQuantityAngle, kUnitDegree, "-10 deg"},
      {-370, kQuantityAngle, kUnitDegree, "350 deg"},
      {-720, kQuantityAngle, kUnitDegree, "360 deg"},
      {90, kQuantityAngle, kUnitArcSecond, "1.500000 min"},
      {20, kQuantitySpeed, kUnitKnot, "37.060000 km/h"},
      {5, kQuantityNone, kUnitNone, "5 "},
      {2.5, kQuantityNone, kUnitNone, "2.500000 "},
      {1e-9, kQuantityLength, kUnitMetre, "0 m"},
      {12, kQuantityLength, kUnitInch, "30.480000 sm"},
      {3, kQuantityWeight, kUnitTonne, "3 tn"},
      {-2147483648.0, kQuantityNone, kUnitNone, "-2147483648 "},
      {3e9, kQuantityNone, kUnitNone, "3000000000.000000 "},  // beyond 32 bits: not "%d"
      {2.5e12, kQuantityLength, kUnitMetre, "2500000000.000000 km"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.group, c.unit), c.text) << c.value;
}

TEST(AttributeUnits, TextsAreCutToTheCapacity) {
  // The capacity counts the terminator: 5 leaves room for four characters of "1.500000 km", and 1
  // for none.
  EXPECT_EQ(Format(1500, kQuantityLength, kUnitMetre, 5), "1.50");
  EXPECT_EQ(Format(2000, kQuantityLength, kUnitMetre, 1), "");
  // A wide field: digits + extra digits, at most 17.
  EXPECT_EQ(Format(1.5, kQuantityNone, kUnitNone, 52, 12), "     1.500000 ");
  // One digit and 40 extra would make a width of 41, which is held to 17: nine spaces before the
  // eight characters of 1.500000. With 12 extra the width is 13, hence five spaces above.
  EXPECT_EQ(Format(1.5, kQuantityNone, kUnitNone, 52, 40), "         1.500000 ");
}

TEST(AttributeUnits, ExtremeValuesAreWrittenWithoutOverrun) {
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Format(inf, kQuantityNone, kUnitNone), "inf ");
  EXPECT_EQ(Format(-inf, kQuantityNone, kUnitNone), "-inf ");
  // Only "nan" is looked for, which leaves open a sign before it and the unit after it.
  EXPECT_NE(Format(std::nan(""), kQuantityLength, kUnitMetre).find("nan"), std::string::npos);
  std::string huge = Format(1e308, kQuantityNone, kUnitNone);
  // 1e308 has 309 digits before the point, so the text fills the capacity of 52: 51 characters and
  // the terminator. The cut keeps the leading digits.
  EXPECT_EQ(huge.size(), 51u);
  EXPECT_EQ(huge.substr(0, 4), "1000");
}

}  // namespace
}  // namespace ostrel
