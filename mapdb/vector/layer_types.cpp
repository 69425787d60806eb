#include "mapdb/vector/layer_types.h"

#include <cmath>

namespace ostrel {

int32_t RoundToLayer(double value) {
  if (std::isnan(value)) return 0;
  double r = value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return int32_t(r);
}

}  // namespace ostrel
