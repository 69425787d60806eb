// Size and free room of the volume that holds a device folder, in bytes and
// in 64 bits (statvfs). Free room is what an unprivileged writer may still
// use (blocks reserved for the host's administrator are not counted).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel::storage {

struct VolumeSpace {
  uint64_t total = 0;
  uint64_t free = 0;
};

// False (and zeros) when the path is refused or the volume cannot be asked.
bool GetVolumeSpace(std::string_view devicePath, VolumeSpace& space);

// Tests only: report this space for every existing path instead of asking
// the host; nothing (std::nullopt) asks the host again. (A volume that fills
// as files are written: small_volume.h.)
void SetVolumeSpaceForTesting(std::optional<VolumeSpace> space);

}  // namespace ostrel::storage
