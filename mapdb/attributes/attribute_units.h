// Units of the map's numeric attribute values (depths, heights, distances,
// durations, angles, speeds, tonnage) and their display text: a value is
// converted to metric units, moved to the unit of its quantity in which it
// reads best, and written with the unit's short name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel {

enum AttributeQuantity : uint8_t {
  kQuantityLength = 0,
  kQuantitySpeed = 1,
  kQuantityWeight = 2,
  kQuantityTime = 3,
  kQuantityAngle = 4,
  kQuantityNone = 5,
};

enum AttributeUnit : uint8_t {
  kUnitMillimetre = 0,
  kUnitCentimetre = 1,  // shown "sm"
  kUnitMetre = 2,
  kUnitKilometre = 3,
  kUnitInch = 4,
  kUnitFoot = 5,
  kUnitMile = 6,
  kUnitNauticalMile = 7,  // 1853 m
  kUnitKmPerHour = 8,
  kUnitMilePerHour = 9,
  kUnitKnot = 10,
  kUnitTonne = 11,
  kUnitSecond = 12,
  kUnitMinute = 13,
  kUnitHour = 14,
  kUnitArcSecond = 15,
  kUnitArcMinute = 16,
  kUnitDegree = 17,
  kUnitNone = 18,
  kAttributeUnitCount = 19,
};

// A value's unit: its quantity group and the unit within it.
struct AttributeUnitPair {
  uint8_t group = kQuantityNone;
  uint8_t unit = kUnitNone;
  bool operator==(const AttributeUnitPair&) const = default;
};

struct AttributeQuantityValue {
  double value = 0;
  AttributeUnitPair pair;
};

// The short name of a unit ("" for kUnitNone and any number beyond the table).
const char* AttributeUnitName(uint8_t unit);
// The group a unit belongs to (kQuantityNone beyond the table).
uint8_t AttributeUnitGroup(uint8_t unit);

// How many of unit `to` make one of unit `from` (0 across groups).
double AttributeUnitFactor(uint8_t from, uint8_t to);

// The target unit system of the conversion: always 0, metric.
uint32_t AttributeUnitSystem();

// Imperial and nautical units to metric; metric units, weights, times and
// angles unchanged; a pair whose unit is not of its group becomes no unit.
AttributeQuantityValue ConvertAttributeUnit(double value, AttributeUnitPair pair);

// Moves lengths, times and angles to the unit in which the value is at least
// 1 (the smallest unit when none); angles in degrees fold into 0..360.
AttributeQuantityValue AutoScaleAttributeUnit(double value, AttributeUnitPair pair);

// The candidate (an index into factors, the factors from the value's unit to
// each unit) tried from the last to the second for which |value x factor| is
// at least 1; the first candidate when none qualifies. No candidates: every
// index of factors in order.
size_t PickDisplayUnit(double value, std::span<const double> factors, std::span<const uint8_t> candidates = {});

// Converts, scales and writes the value with its unit name: a whole 32-bit
// number with "%d", any other value with six decimals in a field of
// min(digits before the point + extraDigits, 17), then a blank and the name.
// At most capacity - 1 characters and a terminator.
void FormatAttributeNumber(double value, AttributeUnitPair pair, char* out, size_t capacity, int extraDigits);

}  // namespace ostrel
