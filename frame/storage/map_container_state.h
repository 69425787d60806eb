// The open state of the run's two map container files (index 0 the base-map
// container, 1 the detail-map container): the open file and its size. The
// map database opens and closes them (mapdb/containers); the storage layer
// reports their sizes beside the free space.
#pragma once
#include <cstdint>

namespace ostrel {

struct StorageFile;

inline constexpr int kMapContainerCount = 2;
inline constexpr int kBaseContainer = 0;
inline constexpr int kDetailContainer = 1;

struct ContainerFileState {
  StorageFile* stream = nullptr;
  bool open = false;
  uint32_t size = 0;  // bytes, taken when the file was opened
};

// The state of container 0 or 1; any other index gives a closed state that
// is not stored anywhere.
ContainerFileState& GetContainerFileState(int container);

}  // namespace ostrel
