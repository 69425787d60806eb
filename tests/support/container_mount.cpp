/*
 * Writes the bytes to a file, fills in the container's state by hand and then loads its directory
 * from the open stream.
 */
#include "tests/support/container_mount.h"

#include <filesystem>

#include "frame/storage/storage_files.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"

namespace ostrel::testing {

bool MountContainerBytes(const TestRoot& root, const std::string& fileName, const std::string& bytes,
                         int container) {
  // Mounting container 0 closes the others too, so container 1 has to be mounted after it.
  if (container == 0) CloseMapContainers();
  root.WriteFile(std::filesystem::path("DaVadero") / fileName, bytes);
  ContainerFileState& state = GetContainerFileState(container);
  state.stream = StorageOpenRead(fileName, 0);
  if (state.stream == nullptr) return false;
  state.open = true;
  state.size = uint32_t(bytes.size());
  return LoadContainerDirectory(container);
}

}  // namespace ostrel::testing
