// Tests only: the device root on a small volume of its own. While it is set,
// the volume that holds the device root has the capacity given; its free
// room is the capacity less what the files under the device root take (each
// in whole blocks of kSmallVolumeBlock bytes), and a stream opened for
// writing there (OpenDeviceFile) takes no more than that room: a write that
// does not fit stores what fits and fails, as on a full medium. So the
// program fills a small store and finds it full as on the device, without a
// file system of that size on the host.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>

namespace ostrel::storage {

inline constexpr uint64_t kSmallVolumeBlock = 4096;

// Sets the volume's capacity in bytes; nothing (std::nullopt) ends the
// simulation (streams opened meanwhile keep their limit until closed).
void SimulateSmallVolumeForTesting(std::optional<uint64_t> capacity);

// The small volume's total and free bytes, when one is set.
struct SmallVolumeSpace {
  uint64_t total;
  uint64_t free;
};
std::optional<SmallVolumeSpace> SmallVolumeSpaceNow();

// The stream opened for writing, as OpenDeviceFile hands it out: itself, or
// while a small volume is set, a stream over it that keeps to the volume's
// room (the stream is then owned by the one returned; null when that cannot
// be made, the stream closed).
std::FILE* KeepToSmallVolume(std::FILE* stream);
// The file descriptor under a stream of OpenDeviceFile; -1 when none.
int DeviceFileDescriptor(std::FILE* stream);

}  // namespace ostrel::storage
