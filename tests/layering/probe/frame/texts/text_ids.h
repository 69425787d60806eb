// The home of the probe tree's UI text numbers.
#pragma once

namespace probe::text {

inline constexpr int kXte = 647;  // "XTE"

}  // namespace probe::text
