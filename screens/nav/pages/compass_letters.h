// The letters the heading tapes (the heading rose and the road view) write
// at every quarter turn, clockwise from north: the text numbers of "N", "E",
// "S" and "W". Index i is the letter of i x 90 degrees.
#pragma once

#include "frame/texts/text_ids.h"

namespace ostrel {

inline constexpr TextId kCompassLetters[4] = {text::kNorthShort, text::kEastShort, text::kSouthShort, text::kWestShort};

}  // namespace ostrel
