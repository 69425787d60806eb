// A map container file (".img", ".imi"): its directory loaded, then every
// usable subfile opened by name, read whole in pieces, sought to its end and
// past it, and read again, through the subfile handles the map code uses.
#include <cstdint>
#include <cstring>
#include <string>

#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  if (!fuzz::MountContainer(std::string(fuzz::AsText(data, size)))) return 0;
  const ContainerDirectory& directory = GetContainerDirectory(0);
  fuzz::Check(directory.counts.capacity >= 1 && directory.counts.capacity <= kContainerMaxEntries,
              "a loaded directory has a capacity in range");
  for (int32_t i = 0; i < directory.counts.used && i < 40; ++i) {
    const ContainerDirEntry& entry = directory.entries[i];
    std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    name += '.';
    name.append(entry.extension, strnlen(entry.extension, sizeof entry.extension));
    SubfileHandle h = OpenContainerSubfile(name, 0);
    if (SubfileHandleFailed(h)) continue;
    fuzz::Check(directory.usable[i] || ContainerHasSubfile(0, name), "only a usable entry opens");
    char buffer[97];
    int64_t total = 0;
    for (int64_t got; (got = ReadContainerSubfile(h, buffer, sizeof buffer)) > 0 && total < (1 << 20);) total += got;
    int64_t end = SeekContainerSubfile(h, 0, 2);
    SeekContainerSubfile(h, end + 10, 0);
    ReadContainerSubfile(h, buffer, sizeof buffer);
    SeekContainerSubfile(h, -5, 1);
    ReadContainerSubfile(h, buffer, sizeof buffer);
    CloseContainerSubfile(h);
  }
  CloseMapContainers();
  return 0;
}
