// A map-set configuration run through the loader as the map set's open does
// (tests/mapdb/config/mapset/map_set_config_fixture.h), with the set's
// transform read from its base map first, as the open reads it.
#pragma once
#include "mapview/view/map_transform.h"
#include "mapview/view/map_transform_config.h"
#include "tests/mapdb/config/mapset/map_set_config_fixture.h"

namespace ostrel {

struct LoadedMapSet : LoadedMapSetConfig {
  using LoadedMapSetConfig::LoadedMapSetConfig;
  ~LoadedMapSet() { delete transform; }

  // Every step of the open after the layer files, the transform first.
  void LoadRest() {
    transform = ReadMapSetTransform(*config);
    LoadedMapSetConfig::LoadRest();
  }

  void Run() {
    if (LoadLayers()) LoadRest();
  }

  MapTransform* transform = nullptr;
};

}  // namespace ostrel
