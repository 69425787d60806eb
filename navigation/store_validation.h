// The start-up checks of the waypoint, waypoint message and almanac stores
// (mode 2 forces the reset, any other mode resets on a damaged checksum).
// So far they check nothing and reset nothing: the stores keep what
// MEMORY.DAT gave them. Each returns whether it reset its store.
#pragma once
#include <cstdint>

namespace ostrel {

namespace waypoint_store {
bool Validate(int16_t mode);
}
namespace waypoint_message_store {
bool Validate(int16_t mode);
}
namespace almanac_store {
bool Validate(int16_t mode);
}

}  // namespace ostrel
