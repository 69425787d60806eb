/*
 * Pairs each block id with a function returning the raw bytes of its store's record, and offers
 * the pairs to the MEMORY.DAT layer one by one. A failure does not end the loop: the remaining
 * records are still bound and the first failing id is returned. A single substitute can replace
 * the record of one id; it is looked up during binding, so it must be set beforehand.
 */
#include "navigation/state/memory_dat_records.h"

#include <cstdint>
#include <span>

#include "frame/settings/memory_dat_blocks.h"
#include "frame/time/gps_clock.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/user_grid_store.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/fix/position_fix.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_log.h"

namespace ostrel {
namespace {

// The span views the record itself without copying, so the record has to outlive its use.
template <typename Record>
std::span<uint8_t> BytesOf(Record& record) {
  return {reinterpret_cast<uint8_t*>(&record), sizeof(Record)};
}

struct RecordBinding {
  uint8_t id;
  std::span<uint8_t> (*memory)();
};

constexpr RecordBinding kRecords[] = {
    {1, [] { return BytesOf(GetAlmanacRecords()); }},
    {2, [] { return BytesOf(GetUtcParameters()); }},
    {3, [] { return BytesOf(GetWaypointStore()); }},
    {4, [] { return BytesOf(GetRouteRecords()); }},
    {6, [] { return BytesOf(GetCurrentFixBlock()); }},
    {12, [] { return BytesOf(GetTrackLog()); }},
    {14, [] { return BytesOf(GetWaypointMessageStore()); }},
    {16, [] { return BytesOf(UserDatumStore::Block()); }},
    {18, [] { return BytesOf(UserGridStore::Block()); }},
};

struct RecordSubstitute {
  uint32_t id = 0;
  std::span<uint8_t> (*memory)() = nullptr;
};

RecordSubstitute& Substitute() {
  static RecordSubstitute substitute;
  return substitute;
}

}  // namespace

uint32_t BindStoreMemoryDatBlocks() {
  uint32_t failed = 0;
  for (const RecordBinding& record : kRecords) {
    auto memory = Substitute().memory != nullptr && Substitute().id == record.id ? Substitute().memory : record.memory;
    if (!BindMemoryDatBlock(record.id, memory) && failed == 0) failed = record.id;
  }
  return failed;
}

// There is one slot, so a second call replaces the first substitute.
void SetStoreRecordForTest(uint32_t id, std::span<uint8_t> (*memory)()) { Substitute() = {id, memory}; }

}  // namespace ostrel
