// The start-up checks of the waypoint, waypoint message and almanac stores
// (mode 2 forces the reset, any other mode resets on a damaged checksum).
// The almanac check is AlmanacStore::Validate; the waypoint and message
// checks do not reset anything yet. Each returns whether it reset its store.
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
