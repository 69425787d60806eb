// The regions and areas offered when the position is initialised by region:
// 298 fixed records of a name (11 characters blank-padded, then NUL) and a
// representative position in whole degrees. Record 0 is the manual entry,
// records 1..9 the regions, the rest their areas in region order.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct RegionRecord {
  char name[12];
  int16_t latitude;
  int16_t longitude;
};
static_assert(sizeof(RegionRecord) == 16);
static_assert(offsetof(RegionRecord, latitude) == 12);
static_assert(offsetof(RegionRecord, longitude) == 14);

constexpr int kRegionRecordCount = 298;
constexpr int kRegionCount = 9;  // records 1..9

// The areas of region record 1..9: the first record and how many follow.
struct RegionAreas {
  int first;
  int count;
};

// Record i (0..297); null outside.
const RegionRecord* GetRegionRecord(int index);
// The area range of a region record (1..9); {0, 0} for any other record.
RegionAreas GetRegionAreas(int region);

}  // namespace ostrel
