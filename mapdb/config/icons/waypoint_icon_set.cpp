#include "mapdb/config/icons/waypoint_icon_set.h"

#include <array>
#include <utility>

#include "mapdb/config/icons/icon_set.h"
#include "navigation/stores/waypoint_icon_table.h"

namespace ostrel {
namespace {

// One bitmap per icon for the icon set's images, so that a picture handed
// out for one icon never changes into another icon's.
std::array<gui::GuiBitmap, kWaypointIconRows>& SetImages() {
  static std::array<gui::GuiBitmap, kWaypointIconRows> images;
  return images;
}

}  // namespace

const gui::GuiBitmap* GetWaypointIconSetImage(int icon) {
  if (icon < 0 || icon >= kWaypointIconRows) return nullptr;
  gui::GuiBitmap loaded;
  if (!LoadIconSetIcon(kWaypointIconSet, icon, nullptr, &loaded, nullptr)) return nullptr;
  if (loaded.width <= 0 || loaded.height <= 0) return nullptr;
  gui::GuiBitmap& image = SetImages()[size_t(icon)];
  image = std::move(loaded);
  return &image;
}

const gui::GuiBitmap* GetWaypointIconBitmap(int icon) {
  const int row = icon >= 0 && icon < kWaypointIconRows ? icon : 0;
  if (const gui::GuiBitmap* image = GetWaypointIconSetImage(row)) return image;
  return GetWaypointIconBuiltIn(row);
}

}  // namespace ostrel
