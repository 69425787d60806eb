// Room on the storage roots. Sizes are computed in 64 bits; where a 32-bit
// value is handed out it is saturated (0xFFFFFFFF stands for "4 GiB or
// more"), never cut to its low bits.
#pragma once
#include <cstdint>

namespace ostrel {

// Total and free bytes of the volume of the root's folder (any index other
// than 0 and 2 takes the best existing root). False, with both 0, when the
// root has no folder or the volume cannot be asked.
bool GetDiskSpace(int root, uint64_t& total, uint64_t& free);

// The sizes of the open map container files (the first and the second open
// one, 0 when absent) and the root's free bytes (0 when unknown), the free
// bytes saturated to 32 bits. Returns whether any container file is open.
bool QueryStorageSpace(int root, uint32_t& firstSize, uint32_t& secondSize, uint32_t& freeBytes);

}  // namespace ostrel
