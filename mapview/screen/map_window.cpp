/*
 * Computes the visible window, centred in the map image, from the data strip setting.
 */
#include "mapview/screen/map_window.h"

#include "frame/settings/settings_store.h"

namespace ostrel {

void GetMapWindowRect(SurfaceRect& rect) {
  const bool strip = ReadSetting(setting::MapDataStripShown) == 1;
  const int32_t height = strip ? kMapWindowHeightWithStrip : kMapWindowHeightFull;
  const int32_t left = (kMapRectRightLimit + 1 - kMapWindowWidth) / 2;
  const int32_t top = (kMapRectBottomLimit + 1 - height) / 2;
  // Bounds are inclusive, hence the - 1: with the strip, 72 to 311 across and 62 to 321 down.
  rect = {left, left + kMapWindowWidth - 1, top, top + height - 1};
}

}  // namespace ostrel
