/*
 * Grows and tests coordinate boxes, joins the parts of a street name for storage or for display,
 * and gives the POI categories their listed names. The functions share no state and need no order
 * of calls.
 */
#include "desktop/osm/osm_model.h"

#include <algorithm>

namespace ostrel::desktop {

// A default box is inverted (180, 90 to -180, -90), so the first point becomes both corners and
// later ones only widen it.
void LonLatBox::Extend(LonLat p) {
  southWest.lon = std::min(southWest.lon, p.lon);
  southWest.lat = std::min(southWest.lat, p.lat);
  northEast.lon = std::max(northEast.lon, p.lon);
  northEast.lat = std::max(northEast.lat, p.lat);
}

bool LonLatBox::Contains(LonLat p) const {
  return p.lon >= southWest.lon && p.lon <= northEast.lon && p.lat >= southWest.lat && p.lat <= northEast.lat;
}

std::string StreetName::Composite() const {
  // The order is fixed whatever the display order: "N Main St" becomes Main, 0x09 St, 0x10 N.
  std::string text = base;
  if (!type.empty()) text += '\x09' + type;
  if (!prefix.empty()) text += '\x10' + prefix;
  if (!suffix.empty()) text += '\x11' + suffix;
  return text;
}

std::string StreetName::Display() const {
  std::string text;
  if (!prefix.empty()) text = prefix + ' ';
  text += base;
  if (!type.empty()) text += ' ' + type;
  if (!suffix.empty()) text += ' ' + suffix;
  return text;
}

const char* PoiCategoryName(PoiCategory category) {
  // Where the program has a text for the kind, the name is that text's
  // English, so that the program shows it in the user's language.
  switch (category) {
    case PoiCategory::kFood: return "Restaurant";
    case PoiCategory::kFuel: return "Fuel";
    case PoiCategory::kLodging: return "Hotel";
    case PoiCategory::kSights: return "Sight Seeing";
    case PoiCategory::kHealth: return "First Aid";
    case PoiCategory::kCash: return "ATM";
    case PoiCategory::kTransport: return "Transport";
    case PoiCategory::kShops: return "Shops";
  }
  return "";
}

}  // namespace ostrel::desktop
