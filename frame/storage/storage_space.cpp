/*
 * Measures the room on a root's volume and gathers the sizes of the open map containers. The root
 * is resolved to a folder first, then the volume is asked; the combined query narrows only the
 * free figure to 32 bits.
 */
#include "frame/storage/storage_space.h"

#include <string>

#include "frame/storage/storage_paths.h"
#include "frame/storage/map_container_state.h"
#include "platform/storage/volume_space.h"

namespace ostrel {
namespace {

uint32_t Saturated(uint64_t value) {
  return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

}  // namespace

bool GetDiskSpace(int root, uint64_t& total, uint64_t& free) {
  total = 0;
  free = 0;
  std::optional<int> resolved = ResolveStorageRoot(root);
  // Without this return, BuildStoragePath would yield a bare "\" and that path would be measured
  // instead.
  if (!resolved) return false;
  storage::VolumeSpace space;
  if (!storage::GetVolumeSpace(BuildStoragePath("", *resolved), space)) return false;
  total = space.total;
  free = space.free;
  return true;
}

bool QueryStorageSpace(int root, uint32_t& firstSize, uint32_t& secondSize, uint32_t& freeBytes) {
  uint32_t sizes[kMapContainerCount] = {};
  int open = 0;
  for (int container = 0; container < kMapContainerCount; ++container) {
    const ContainerFileState& state = GetContainerFileState(container);
    // Open containers are packed to the front: if only container 1 is open, its size lands in
    // sizes[0].
    if (state.open) sizes[open++] = state.size;
  }
  firstSize = sizes[0];
  secondSize = sizes[1];
  uint64_t total = 0;
  uint64_t free = 0;
  GetDiskSpace(root, total, free);
  freeBytes = Saturated(free);
  return open > 0;
}

}  // namespace ostrel
