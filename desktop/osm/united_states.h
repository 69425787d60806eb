// Whether a place lies in the United States, for the addresses' states: the
// program derives a US state from a five-digit zip code, which a postcode
// of another country (München's "80331", Mexico's, Cuba's) must not get.
//
// An address's own addr:country decides where it has one; otherwise its
// place does, against a coarse outline of the states and territories. The
// outline is exact enough where it matters: only countries with five-digit
// postcodes count (Canada's are not digits), and of those only Mexico
// borders the country, along the land border's straight lines and the Rio
// Grande, drawn within about a kilometre; the islands near another country
// with such postcodes (Puerto Rico and the Dominican Republic, the Florida
// Keys and Cuba) lie further apart than the outline's boxes.
#pragma once
#include <string_view>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// The outline's answer for a place.
bool InUnitedStates(LonLat at);

// An addr:country value that names the United States ("US", "USA", in any
// case).
bool NamesUnitedStates(std::string_view country);

}  // namespace ostrel::desktop
