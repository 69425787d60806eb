// MEMORY.DAT: the image of the program's persistent records (settings,
// almanac, waypoints, routes, track, current fix, user datums and grids) on
// the internal storage. Read once at start-up before the stores validate
// themselves, written after changes worth keeping and at the orderly end.
//
// A save never leaves a half-written file: the image is written to
// "MEMORY.DAT.tmp", committed to the medium and renamed over the old file, so
// a failed save keeps the previous file. Where there is none (a fresh root on
// a full store), the blocks that fitted are kept rather than nothing. The records are copied into the
// image under the global data lock and inside the atomic section, and written
// outside them; one save runs at a time. A load takes each block only when
// it is whole and of its exact size, so a damaged file never spoils a record
// that was in memory before.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/settings/memory_dat_blocks.h"

namespace ostrel {

// The file's name on the internal storage.
inline constexpr char kMemoryDatFileName[] = "MEMORY.DAT";

// The free room a save needs on the internal storage: its temporary copy of
// kMemoryDatFileSize bytes in whole clusters of the largest size a FAT volume
// of the device's storage uses (32 KiB), and one cluster more for the folder
// entry. What logging and raw recording leave free is at least this much
// (data storage reserve), so a store they fill still takes the save.
inline constexpr uint32_t kStorageClusterBytes = 32768;
inline constexpr uint32_t kMemoryDatSaveRoom =
    ((kMemoryDatFileSize + kStorageClusterBytes - 1) / kStorageClusterBytes + 1) * kStorageClusterBytes;

enum class MemoryDatLoad {
  kNoFile,     // no MEMORY.DAT
  kLoaded,     // the file was read; every whole block of the right size is in memory
  kUnusable,   // a file is there but its header is not ours: nothing was loaded
};

// Whether the stores now hold what the file held (start-up skips the initial
// map zoom and rebuilds the waypoint name index only then).
inline bool MemoryDatWasLoaded(MemoryDatLoad result) { return result == MemoryDatLoad::kLoaded; }

enum class MemoryDatSave {
  kSaved,
  kNotAllowed,  // the warm-start marker is clear: the state in memory is not to be kept
  kFailed,      // the file was not written whole (MemoryDatSaveFailure says what stands)
};

// What a failed save left, when the image could not be written whole
// (typically a full store). A previous file stays as it was. Without one,
// the part of the image that fitted is kept as MEMORY.DAT: the header and
// the blocks written whole, in file order, which a load takes block by block
// (a missing block keeps its record's start value); without room even for
// the header and the first block, nothing is kept.
struct MemoryDatSaveFailure {
  bool previousKept = false;  // a previous MEMORY.DAT was there and stays
  size_t blocksKept = 0;      // without one: the leading blocks of MemoryDatBlocks() now in the file
};
// The last failed save's outcome (the default after a successful one).
MemoryDatSaveFailure LastMemoryDatSaveFailure();

MemoryDatLoad LoadMemoryDat();
// The argument is not used.
MemoryDatSave SaveMemoryDat(int unused = 0);
// Deletes MEMORY.DAT on the internal storage; true when it was deleted.
bool DeleteMemoryDat();

// Saves that succeeded so far in this run (the value written with the last
// save); not loaded from the file. A failed save raises the memory-save
// alarm, which the next successful save clears.
uint32_t MemoryDatSaveCounter();

}  // namespace ostrel
