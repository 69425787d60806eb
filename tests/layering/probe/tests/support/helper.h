// A helper of the tests, which no desktop file and no tool may include.
#pragma once

namespace probe {

inline constexpr int kSupportValue = 3;
int SupportValue();

}  // namespace probe
