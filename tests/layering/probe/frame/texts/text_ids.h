// The home of the probe tree's UI text numbers: made from literals here.
#pragma once
#include "frame/texts/text_id.h"

namespace probe::text {

inline constexpr TextId kXte{647};  // "XTE"

}  // namespace probe::text
