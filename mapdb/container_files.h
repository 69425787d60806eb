// The open map container files: index 0 the base-map container, 1 the
// detail-map container. Each is closed (no stream, not open, size 0) until
// the map containers are opened at start-up; the storage report reads the
// open flags and sizes.
#pragma once
#include <cstdint>

namespace ostrel {

struct StorageFile;

inline constexpr int kMapContainerCount = 2;

struct ContainerFileState {
  StorageFile* stream = nullptr;
  bool open = false;
  uint32_t size = 0;  // bytes, taken when the file was opened
};

// The state of container 0 or 1; any other index gives a closed state that
// is not stored anywhere.
ContainerFileState& GetContainerFileState(int container);

}  // namespace ostrel
