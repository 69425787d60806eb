// What the position entry tests share: texts written with '*' for the
// degree mark, and the value an output holds before a read that must leave
// it alone.
#pragma once
#include <string>

#include "geodesy/grids/grid_types.h"

namespace ostrel::testing {

inline constexpr double kUnchanged = 123.0;

// The text with each '*' turned into the degree mark.
inline std::string T(std::string text) {
  for (char& c : text)
    if (c == '*') c = kDegreeMark;
  return text;
}

}  // namespace ostrel::testing
