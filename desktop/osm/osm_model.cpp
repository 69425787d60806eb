#include "desktop/osm/osm_model.h"

#include <algorithm>

namespace ostrel::desktop {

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
  switch (category) {
    case PoiCategory::kFood: return "Restaurants";
    case PoiCategory::kFuel: return "Fuel";
    case PoiCategory::kLodging: return "Hotels";
    case PoiCategory::kSights: return "Museums and sights";
    case PoiCategory::kHealth: return "Health";
    case PoiCategory::kCash: return "Cash machines";
    case PoiCategory::kTransport: return "Transport";
    case PoiCategory::kShops: return "Shops";
  }
  return "";
}

}  // namespace ostrel::desktop
