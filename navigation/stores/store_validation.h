// The start-up checks of the waypoint, waypoint message and almanac stores,
// as the module start-up calls them (mode 2 forces the reset, any other mode
// resets only what is damaged). The waypoint check takes the routes, the
// route memberships and the name index with it; the message check must run
// after it. Each returns whether it reset its store.
#pragma once
#include <cstdint>

namespace ostrel {

namespace waypoint_store {
bool Validate(int16_t mode);  // WaypointStore::Validate
}
namespace waypoint_message_store {
bool Validate(int16_t mode);  // WaypointMessageStore::Validate
}
namespace almanac_store {
bool Validate(int16_t mode);  // AlmanacStore::Validate
}

}  // namespace ostrel
