// Mounts a map container as the base map of a fresh device root for the
// benchmarks: the container is written to a temporary "DaVadero" folder,
// the settings are reset and the map containers opened; the open container
// keeps its data, so the folder is removed again.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/map_containers.h"
#include "platform/storage/device_root.h"

namespace ostrel::bench {

inline bool MountBaseMapContainer(const std::string& containerBytes) {
  char pattern[] = "/tmp/ostrel-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "DaVadero");
  std::ofstream(root / "DaVadero" / "basemap.vkx", std::ios::binary) << containerBytes;
  storage::SetDeviceRoot(root);
  ResetSettingsToFactory();
  const bool open = OpenMapContainers();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return open;
}

}  // namespace ostrel::bench
