/*
 * Rounds doubles to layer integers, so that 2.5 becomes 3 and -2.5 becomes -3.
 */
#include "mapdb/vector/layer_types.h"

#include <cmath>

#include "frame/base/saturating_int.h"

namespace ostrel {

int32_t RoundToLayer(double value) {
  if (std::isnan(value)) return 0;
  return TruncToInt32(value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5));
}

}  // namespace ostrel
