/*
 * Prepares numeric attribute values for display. FormatAttributeNumber drives the path:
 * ConvertAttributeUnit makes the value metric, AutoScaleAttributeUnit moves it to a readable unit
 * of the same group, and the result is printed with that unit's name. Both steps rest on one table
 * of unit sizes, indexed by unit number. The functions keep no state, so each can be called alone.
 */
#include "mapdb/attributes/attribute_units.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "frame/base/time_units.h"
#include "frame/base/unit_lengths.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

struct UnitInfo {
  uint8_t group;
  const char* name;
  // The unit's size in the first unit of its group (mm, km/h, tn, sec).
  double size;
};

// Rows must stay in the order of AttributeUnit, which indexes them. Sizes compare only within a
// group: both "sec" rows have size 1 but measure different things.
constexpr UnitInfo kUnits[kAttributeUnitCount] = {
    {kQuantityLength, "mm", 1},
    {kQuantityLength, "sm", 10},
    {kQuantityLength, "m", 1000},
    {kQuantityLength, "km", 1e6},
    {kQuantityLength, "in", 25.4},
    {kQuantityLength, "ft", kMetresPerFoot * 1000},
    {kQuantityLength, "mi", kMetresPerStatuteMile * 1000},
    {kQuantityLength, "nm", kAttributeMetresPerNauticalMile * 1000},
    {kQuantitySpeed, "km/h", 1},
    {kQuantitySpeed, "mi/h", kMetresPerStatuteMile / 1000},
    {kQuantitySpeed, "knt", kAttributeMetresPerNauticalMile / 1000},
    {kQuantityWeight, "tn", 1},
    {kQuantityTime, "sec", 1},
    {kQuantityTime, "min", 60},
    {kQuantityTime, "hr", kSecondsPerHour},
    {kQuantityAngle, "sec", 1},
    {kQuantityAngle, "min", 60},
    {kQuantityAngle, "deg", kArcSecondsPerDegree},
    {kQuantityNone, "", 1},
};

// The metric unit each imperial or nautical unit converts to, with its factor.
struct Conversion {
  uint8_t from;
  uint8_t to;
  double factor;
};
constexpr Conversion kToMetric[] = {
    {kUnitInch, kUnitCentimetre, 2.54},
    {kUnitFoot, kUnitMetre, kMetresPerFoot},
    {kUnitMile, kUnitKilometre, kMetresPerStatuteMile / 1000},
    {kUnitNauticalMile, kUnitKilometre, kAttributeMetresPerNauticalMile / 1000},
    {kUnitMilePerHour, kUnitKmPerHour, kMetresPerStatuteMile / 1000},
    {kUnitKnot, kUnitKmPerHour, kAttributeMetresPerNauticalMile / 1000},
};

// The units a group is scaled among, smallest first.
constexpr uint8_t kLengthScale[] = {kUnitMillimetre, kUnitCentimetre, kUnitMetre, kUnitKilometre};
constexpr uint8_t kTimeScale[] = {kUnitSecond, kUnitMinute, kUnitHour};
constexpr uint8_t kAngleScale[] = {kUnitArcSecond, kUnitArcMinute, kUnitDegree};

constexpr double kZeroBelow = 1e-8;
constexpr double kFullCircle = 360;
constexpr int kMaxFieldWidth = 17;
// Beyond the largest double's 309 digits; bounds the digit count.
constexpr int kMaxDigits = 400;

// The bound is tested first, since the unit indexes the table.
bool PairIsValid(AttributeUnitPair pair) {
  return pair.unit < kAttributeUnitCount && kUnits[pair.unit].group == pair.group;
}

// The value moved from its unit to the best of the scale's units.
AttributeQuantityValue ScaleAmong(double value, uint8_t unit, std::span<const uint8_t> scale) {
  // Four slots fit the longest scale, kLengthScale; a longer scale needs larger arrays.
  double factors[4];
  uint8_t candidates[4];
  for (size_t i = 0; i < scale.size(); ++i) {
    factors[i] = AttributeUnitFactor(unit, scale[i]);
    candidates[i] = uint8_t(i);
  }
  size_t chosen = PickDisplayUnit(value, {factors, scale.size()}, {candidates, scale.size()});
  uint8_t target = scale[chosen];
  // Multiplied then divided, so that whole multiples of a unit stay whole.
  return {value * kUnits[unit].size / kUnits[target].size, {kUnits[target].group, target}};
}

}  // namespace

const char* AttributeUnitName(uint8_t unit) { return unit < kAttributeUnitCount ? kUnits[unit].name : ""; }

uint8_t AttributeUnitGroup(uint8_t unit) { return unit < kAttributeUnitCount ? kUnits[unit].group : uint8_t(kQuantityNone); }

double AttributeUnitFactor(uint8_t from, uint8_t to) {
  // The result 0 also marks an unknown unit, so callers can tell it from a real factor, which is
  // above 0.
  if (from >= kAttributeUnitCount || to >= kAttributeUnitCount || kUnits[from].group != kUnits[to].group) return 0;
  return kUnits[from].size / kUnits[to].size;
}

uint32_t AttributeUnitSystem() { return 0; }

AttributeQuantityValue ConvertAttributeUnit(double value, AttributeUnitPair pair) {
  if (pair.group >= kQuantityNone || !PairIsValid(pair)) return {value, {kQuantityNone, kUnitNone}};
  for (const Conversion& c : kToMetric) {
    if (c.from == pair.unit) return {value * c.factor, {pair.group, c.to}};
  }
  return {value, pair};
}

size_t PickDisplayUnit(double value, std::span<const double> factors, std::span<const uint8_t> candidates) {
  size_t count = candidates.empty() ? factors.size() : candidates.size();
  auto candidate = [&](size_t i) { return candidates.empty() ? i : size_t(candidates[i]); };
  // Runs from the largest unit down and stops before index 0, which is the fallback. For 1500 m
  // the kilometre factor 0.001 gives 1.5, so kilometres win; 0.25 m fails for km and m and ends at
  // 25 sm.
  for (size_t i = count; i-- > 1;) {
    size_t c = candidate(i);
    if (c < factors.size() && std::fabs(value * factors[c]) >= 1) return c;
  }
  return count == 0 ? 0 : candidate(0);
}

AttributeQuantityValue AutoScaleAttributeUnit(double value, AttributeUnitPair pair) {
  // A value this near zero keeps its unit; scaling would find no unit reaching 1 and drop to the
  // smallest.
  if (std::fabs(value) < kZeroBelow) return {0, pair};
  if (!PairIsValid(pair)) return {value, pair};
  switch (pair.group) {
    case kQuantityLength:
      return ScaleAmong(value, pair.unit, kLengthScale);
    case kQuantityTime:
      return ScaleAmong(value, pair.unit, kTimeScale);
    case kQuantityAngle: {
      AttributeQuantityValue scaled = ScaleAmong(value, pair.unit, kAngleScale);
      double magnitude = std::fabs(scaled.value);
      if (scaled.pair.unit == kUnitDegree && magnitude >= kFullCircle) {
        // Removes whole turns: 725 degrees becomes 5, and -725 becomes 360 - 5 = 355. Magnitudes
        // below 360 do not come here and keep their sign.
        double rest = magnitude - kFullCircle * std::trunc(magnitude / kFullCircle);
        scaled.value = scaled.value < 0 ? kFullCircle - rest : rest;
      }
      return scaled;
    }
    default:
      break;
  }
  return {value, pair};
}

void FormatAttributeNumber(double value, AttributeUnitPair pair, char* out, size_t capacity, int extraDigits) {
  if (out == nullptr || capacity == 0) return;
  AttributeQuantityValue converted = ConvertAttributeUnit(value, pair);
  // Scaling must follow conversion, because its scales hold only metric lengths: 2 in becomes 5.08
  // sm and stays there.
  AttributeQuantityValue shown = AutoScaleAttributeUnit(converted.value, converted.pair);
  const char* name = AttributeUnitName(shown.pair.unit);
  double v = shown.value;
  // The range test must precede the cast, as converting a double that does not fit an int is
  // undefined. NaN and infinities fail here and take the %f path.
  if (std::isfinite(v) && v >= INT32_MIN && v <= INT32_MAX && v == std::trunc(v)) {
    std::snprintf(out, capacity, "%d %s", int(v), name);
    return;
  }
  int digits = 1;
  // Counts the digits before the point: 123.5 divided by 10 and by 100 is still at least 1, by
  // 1000 it is not, so 3. An infinity would run to kMaxDigits, hence the test.
  if (std::isfinite(v)) {
    while (digits < kMaxDigits && std::fabs(v) * std::pow(10.0, -digits) >= 1) ++digits;
  }
  // The width is a minimum for the whole number, decimals included: 123.5 with 9 extra digits gets
  // width 12, so "123.500000" is padded by two blanks. With 2 extra digits the width is 5 and
  // nothing is padded.
  int width = digits + extraDigits;
  if (width > kMaxFieldWidth) width = kMaxFieldWidth;
  // A negative width would make printf align to the left.
  if (width < 0) width = 0;
  std::snprintf(out, capacity, "%*f %s", width, v, name);
}

}  // namespace ostrel
