// What the desktop tools print of a count: the number and its noun, in the
// singular for one ("1 street", "2 streets", "0 epochs").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::desktop {

std::string Counted(uint64_t count, std::string_view one, std::string_view many);

}  // namespace ostrel::desktop
