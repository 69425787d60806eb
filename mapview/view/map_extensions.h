// What the layers above the map view add to the map: the open job's
// features, drawn last over every new map image, and identified under the
// map cursor. Data collection sets them at start (InstallGisHooks,
// gis/gis_hooks.cpp); unset, there is nothing to add. GUI thread.
#pragma once
#include <cstdint>
#include <string>

namespace ostrel {

struct MapExtensions {
  // Draws over a new map image, after every other overlay.
  void (*drawOverImage)() = nullptr;
  // Identifies what lies at a map image point: true, with its name (empty
  // when it has none), when something does.
  bool (*identifyAt)(int32_t x, int32_t y, std::string& name) = nullptr;
};

void SetMapExtensions(const MapExtensions& extensions);
const MapExtensions& GetMapExtensions();

}  // namespace ostrel
