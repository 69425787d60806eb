#include "frame/settings/memory_dat_blocks.h"

#include <cstddef>
#include <utility>

#include "frame/base/byte_order.h"
#include "frame/settings/settings_store.h"

namespace ostrel {
namespace {

// The file's blocks in file order: id and size. The records that the stores
// above the frame own are bound to their blocks at start
// (BindMemoryDatBlock); until then, and for the static areas that nothing
// else in the program reads or writes, a block is carried through the file in
// an area of its own, zero unless a file supplies it.
struct BlockLayout {
  uint8_t id;
  uint32_t size;
};

constexpr BlockLayout kLayout[] = {
    {1, 1792},  {2, 32},    {3, 48392}, {4, 9840},  {5, 1240},   {6, 128},   {15, 128}, {7, 152},
    {8, 648},   {9, 474},   {10, 1040}, {11, 26},   {12, 64024}, {14, 6434}, {16, 184}, {18, 264},
};
constexpr size_t kBlockCount = std::size(kLayout);
constexpr uint8_t kSettingsBlockId = 5;

constexpr uint32_t BlocksEnd() {
  uint32_t end = kMemoryDatHeaderSize;
  for (const BlockLayout& block : kLayout) end += block.size;
  return end;
}
static_assert(BlocksEnd() + 4 == kMemoryDatFileSize);
static_assert(kBlockCount + 2 == kMemoryDatDirectoryEntries);

template <size_t I>
std::span<uint8_t> OwnArea() {
  static std::array<uint8_t, kLayout[I].size> area{};
  return area;
}

std::span<uint8_t> SettingsBytes() {
  SettingsBlock& block = GetSettingsBlock();
  return {reinterpret_cast<uint8_t*>(&block), sizeof block};
}

template <size_t... I>
std::array<MemoryDatBlock, kBlockCount> InitialBlocks(std::index_sequence<I...>) {
  return {MemoryDatBlock{kLayout[I].id, kLayout[I].size,
                         kLayout[I].id == kSettingsBlockId ? &SettingsBytes : &OwnArea<I>}...};
}

std::array<MemoryDatBlock, kBlockCount>& Blocks() {
  static std::array<MemoryDatBlock, kBlockCount> blocks = InitialBlocks(std::make_index_sequence<kBlockCount>());
  return blocks;
}

}  // namespace

std::span<const MemoryDatBlock> MemoryDatBlocks() { return Blocks(); }

const MemoryDatBlock* FindMemoryDatBlock(uint32_t id) {
  for (const MemoryDatBlock& block : Blocks())
    if (block.id == id) return &block;
  return nullptr;
}

bool BindMemoryDatBlock(uint32_t id, std::span<uint8_t> (*memory)()) {
  if (memory == nullptr || id == kSettingsBlockId) return false;
  for (MemoryDatBlock& block : Blocks()) {
    if (block.id != id) continue;
    if (memory().size() != block.size) return false;
    block.memory = memory;
    return true;
  }
  return false;
}

uint32_t MemoryDatSaveCounterOffset() { return BlocksEnd(); }

std::array<uint8_t, kMemoryDatHeaderSize> MemoryDatHeaderImage() {
  std::array<uint8_t, kMemoryDatHeaderSize> header{};
  StoreU32Le(&header[0], kMemoryDatMagic);
  StoreU32Le(&header[4], kMemoryDatMagic);
  StoreU32Le(&header[8], kMemoryDatHeaderSize);
  uint8_t* entry = &header[12];
  auto putEntry = [&entry](uint32_t id, uint32_t offset, uint32_t size) {
    StoreU32Le(entry, id);
    StoreU32Le(entry + 4, offset);
    StoreU32Le(entry + 8, size);
    entry += kMemoryDatEntryBytes;
  };
  putEntry(kMemoryDatSaveCounterId, MemoryDatSaveCounterOffset(), 4);
  uint32_t offset = kMemoryDatHeaderSize;
  for (const MemoryDatBlock& block : Blocks()) {
    putEntry(block.id, offset, block.size);
    offset += block.size;
  }
  putEntry(kMemoryDatEndId, 0, 0);
  return header;
}

}  // namespace ostrel
