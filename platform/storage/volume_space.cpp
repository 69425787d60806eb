/*
 * Answers from the first source that applies: the space set for tests, then the simulated small
 * volume, then statvfs. The path must map and exist in all three cases, because that check comes
 * first.
 */
#include "platform/storage/volume_space.h"

#include <mutex>
#include <sys/statvfs.h>

#include "platform/storage/device_path.h"
#include "platform/storage/small_volume.h"

namespace ostrel::storage {
namespace {

std::mutex& OverrideMutex() {
  static std::mutex m;
  return m;
}

std::optional<VolumeSpace>& Override() {
  static std::optional<VolumeSpace> space;
  return space;
}

uint64_t Bytes(uint64_t blocks, uint64_t blockSize) {
  uint64_t bytes = 0;
  // A product beyond 64 bits becomes the largest value instead of wrapping round to a small one.
  if (__builtin_mul_overflow(blocks, blockSize, &bytes)) return UINT64_MAX;
  return bytes;
}

}  // namespace

bool GetVolumeSpace(std::string_view devicePath, VolumeSpace& space) {
  space = {};
  auto path = MapDevicePath(devicePath);
  struct statvfs info {};
  if (!path || statvfs(path->c_str(), &info) != 0) return false;
  {
    std::lock_guard lock(OverrideMutex());
    if (Override()) {
      space = *Override();
      return true;
    }
  }
  if (std::optional<SmallVolumeSpace> small = SmallVolumeSpaceNow()) {
    space = VolumeSpace{small->total, small->free};
    return true;
  }
  // statvfs counts these blocks in units of f_frsize, not f_bsize.
  space.total = Bytes(info.f_blocks, info.f_frsize);
  space.free = Bytes(info.f_bavail, info.f_frsize);
  return true;
}

void SetVolumeSpaceForTesting(std::optional<VolumeSpace> space) {
  std::lock_guard lock(OverrideMutex());
  Override() = space;
}

}  // namespace ostrel::storage
