#include "frame/settings/memory_dat_blocks.h"

#include <cstddef>

#include "frame/base/byte_order.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/user_grid_store.h"
#include "navigation/almanac/almanac_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/fix/position_fix.h"
#include "navigation/stores/route_store.h"
#include "navigation/track/track_log.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

template <typename Record>
std::span<uint8_t> BytesOf(Record& record) {
  return {reinterpret_cast<uint8_t*>(&record), sizeof(Record)};
}

// Static areas carried through the file that nothing else in the program
// reads or writes; zero unless a file supplies them.
template <uint8_t Id, uint32_t Size>
std::span<uint8_t> ReservedBlock() {
  static std::array<uint8_t, Size> area{};
  return area;
}

constexpr MemoryDatBlock kBlocks[] = {
    {1, 1792, [] { return BytesOf(GetAlmanacRecords()); }},
    {2, 32, [] { return BytesOf(GetUtcParameters()); }},
    {3, 48392, [] { return BytesOf(GetWaypointStore()); }},
    {4, 9840, [] { return BytesOf(GetRouteRecords()); }},
    {5, 1240, [] { return BytesOf(GetSettingsBlock()); }},
    {6, 128, [] { return BytesOf(GetCurrentFixBlock()); }},
    {15, 128, ReservedBlock<15, 128>},
    {7, 152, ReservedBlock<7, 152>},
    {8, 648, ReservedBlock<8, 648>},
    {9, 474, ReservedBlock<9, 474>},
    {10, 1040, ReservedBlock<10, 1040>},
    {11, 26, ReservedBlock<11, 26>},
    {12, 64024, [] { return BytesOf(GetTrackLog()); }},
    {14, 6434, [] { return BytesOf(GetWaypointMessageStore()); }},
    {16, 184, [] { return BytesOf(UserDatumStore::Block()); }},
    {18, 264, [] { return BytesOf(UserGridStore::Block()); }},
};

constexpr uint32_t BlocksEnd() {
  uint32_t end = kMemoryDatHeaderSize;
  for (const MemoryDatBlock& block : kBlocks) end += block.size;
  return end;
}
static_assert(BlocksEnd() + 4 == kMemoryDatFileSize);
static_assert(std::size(kBlocks) + 2 == kMemoryDatDirectoryEntries);

}  // namespace

std::span<const MemoryDatBlock> MemoryDatBlocks() { return kBlocks; }

const MemoryDatBlock* FindMemoryDatBlock(uint32_t id) {
  for (const MemoryDatBlock& block : kBlocks)
    if (block.id == id) return &block;
  return nullptr;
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
  for (const MemoryDatBlock& block : kBlocks) {
    putEntry(block.id, offset, block.size);
    offset += block.size;
  }
  putEntry(kMemoryDatEndId, 0, 0);
  return header;
}

}  // namespace ostrel
