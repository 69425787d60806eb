// The file interface over the subfiles of the open map containers: open by
// name, close, seek and read, read only. Failures return -1 (a handle with a
// high half of -1 for open) and leave an error number in ContainerErrno.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

// Container index in the low 16 bits, slot index (signed) in the high 16.
using SubfileHandle = uint32_t;
inline constexpr SubfileHandle kNoSubfile = 0xFFFFFFFF;

inline bool SubfileHandleFailed(SubfileHandle handle) { return int16_t(handle >> 16) < 0; }

enum ContainerErrorNumber : int {
  kContainerOk = 0,
  kContainerNoEntry = 2,      // no such subfile
  kContainerBadHandle = 9,    // bad handle
  kContainerInvalid = 22,     // bad access mode or seek
  kContainerNoSlot = 24,      // no free slot
};

// The error number of the last subfile call.
int& ContainerErrno();

// Access mode of the data-file streams (no write bits).
inline constexpr int kSubfileReadMode = 0x8000;

// Opens the name from the base container, else from the detail container.
// A mode with either of its two low bits set (write access) is refused.
SubfileHandle OpenContainerSubfile(std::string_view name, int mode);
int CloseContainerSubfile(SubfileHandle handle);
// whence 0 from the start, 1 from the position, 2 from the end; a target
// beyond the end stops at the end, one before the start is refused. The new
// position, or -1. A successful seek clears the end mark.
int64_t SeekContainerSubfile(SubfileHandle handle, int64_t offset, int whence);
// The bytes read (clipped at the subfile's end), 0 at the end, or -1.
int64_t ReadContainerSubfile(SubfileHandle handle, void* buffer, size_t count);

}  // namespace ostrel
