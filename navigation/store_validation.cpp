/*
 * Passes the almanac check on to AlmanacStore::Validate and turns its integer result into a yes or
 * no.
 */
#include "navigation/store_validation.h"

#include "navigation/almanac_store.h"

namespace ostrel {

bool waypoint_store::Validate(int16_t mode) { return mode == 2 && false; }
bool waypoint_message_store::Validate(int16_t mode) { return mode == 2 && false; }
bool almanac_store::Validate(int16_t mode) { return AlmanacStore::Validate(mode) != 0; }

}  // namespace ostrel
