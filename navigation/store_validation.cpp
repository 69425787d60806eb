#include "navigation/store_validation.h"

namespace ostrel {

bool waypoint_store::Validate(int16_t /*mode*/) { return false; }
bool waypoint_message_store::Validate(int16_t /*mode*/) { return false; }
bool almanac_store::Validate(int16_t /*mode*/) { return false; }

}  // namespace ostrel
