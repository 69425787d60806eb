// The area units of feature measurements, one row per value of the AreaUnit
// setting: the unit's name (a UI message) and the factor that turns square
// metres into the unit.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"

namespace ostrel {

struct AreaUnitRow {
  TextId nameMessage;
  double factor;  // units per square metre
};

inline constexpr int kAreaUnitRows = 9;
extern const AreaUnitRow AreaUnitTable[kAreaUnitRows];

// Row u; square metres for a value outside 0..8.
const AreaUnitRow& AreaUnitRowAt(int32_t u);
// The row of the AreaUnit setting.
const AreaUnitRow& CurrentAreaUnit();

}  // namespace ostrel
