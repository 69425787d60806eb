// The layout of MEMORY.DAT, the memory image of the program's persistent
// records: a fixed 228-byte header (magic twice, header size, a directory of
// 18 entries {u32 id, u32 file offset, u32 size}), then the blocks, each a
// byte-for-byte copy of one record, and the save counter at the end. All
// numbers are little-endian.
//
// The block table is the one place that ties a block id to its size and to
// the record in memory; the header image is made from it. The settings block
// is the frame's own; the stores above the frame bind their records to their
// blocks at start (BindStoreMemoryDatBlocks,
// navigation/state/memory_dat_records.cpp, which InstallNavigationHooks
// calls). A block that no record is bound to is carried through the file
// unchanged in an area of its own.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace ostrel {

constexpr uint32_t kMemoryDatMagic = 0x7FF37FF3;
constexpr uint32_t kMemoryDatHeaderSize = 228;
constexpr uint32_t kMemoryDatDirectoryEntries = 18;
constexpr uint32_t kMemoryDatEntryBytes = 12;
constexpr uint32_t kMemoryDatSaveCounterId = 29;
constexpr uint32_t kMemoryDatEndId = 255;
constexpr uint32_t kMemoryDatFileSize = 135030;

struct MemoryDatBlock {
  uint8_t id;
  uint32_t size;
  // The record in memory, exactly size bytes. Read and written by MEMORY.DAT
  // only with the global data lock held and inside the atomic section.
  std::span<uint8_t> (*memory)();
};

// The blocks in file order (the save counter is not one of them).
std::span<const MemoryDatBlock> MemoryDatBlocks();
// The block of an id, or null when the id names none.
const MemoryDatBlock* FindMemoryDatBlock(uint32_t id);
// Makes the record behind memory the block's memory. False, with nothing
// changed, for an id that names no block, the settings block, or a record
// whose size is not the block's.
bool BindMemoryDatBlock(uint32_t id, std::span<uint8_t> (*memory)());
// File offset of the save counter: right after the last block.
uint32_t MemoryDatSaveCounterOffset();

// The header as it is written: magic, magic, 228, then the directory (save
// counter first, the blocks in file order, the end entry).
std::array<uint8_t, kMemoryDatHeaderSize> MemoryDatHeaderImage();

}  // namespace ostrel
