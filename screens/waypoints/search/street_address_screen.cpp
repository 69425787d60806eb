/*
 * Passes the caption to TitledScreen and keeps the three opening bytes as given.
 */
#include "screens/waypoints/search/street_address_screen.h"

namespace ostrel {

StreetAddressScreen::StreetAddressScreen(const char* caption, uint8_t group, uint8_t purpose, uint8_t region)
    : TitledScreen(caption, false), group_(group), purpose_(purpose), region_(region) {}

}  // namespace ostrel
