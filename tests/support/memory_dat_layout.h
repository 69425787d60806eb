// MEMORY.DAT as an end-to-end test sees it from outside: the size of the
// file the program writes, its block directory, the checked records of the
// stores the tests patch, and the byte offsets of the settings fields they
// patch or read (within block 5, the settings block). Written from the
// file's description, sharing nothing with the program's own readers and
// writers: a test that stated these numbers through the program's headers
// would agree with the program whatever it stored. The Python readers of
// tests/program keep their own copy of the numbers they read.
#pragma once
#include <cstdint>

#include "tests/support/memory_dat_settings.h"

namespace ostrel::testing {

// The whole file as the program writes it: the 228-byte header, the
// blocks and the save counter.
inline constexpr uint32_t kMemoryDatSize = 135030;

// ---- Blocks -----------------------------------------------------------------

// The ids of the blocks the tests read, patch or damage.
inline constexpr uint32_t kAlmanacBlockId = 1;
inline constexpr uint32_t kUtcParametersBlockId = 2;
inline constexpr uint32_t kWaypointBlockId = 3;
inline constexpr uint32_t kRouteBlockId = 4;
inline constexpr uint32_t kSettingsBlockId = 5;
inline constexpr uint32_t kCurrentFixBlockId = 6;
inline constexpr uint32_t kTrackLogBlockId = 12;
inline constexpr uint32_t kWaypointMessageBlockId = 14;
inline constexpr uint32_t kUserDatumBlockId = 16;
inline constexpr uint32_t kUserGridBlockId = 18;
inline constexpr uint32_t kSaveCounterId = 29;
inline constexpr uint32_t kDirectoryEndId = 255;

// One entry of the header's directory: the block's id, its byte offset in
// the file and its size.
struct MemoryDatEntry {
  uint32_t id, offset, size;
};
// The directory as the file format fixes it, in the order of its 18
// entries from byte 12 of the header: the blocks lie after the 228-byte
// header in file order, the save counter ends the file, and an entry of id
// 255 ends the directory.
inline constexpr MemoryDatEntry kMemoryDatDirectory[] = {
    {kSaveCounterId, 135026, 4},
    {kAlmanacBlockId, 228, 1792},
    {kUtcParametersBlockId, 2020, 32},
    {kWaypointBlockId, 2052, 48392},
    {kRouteBlockId, 50444, 9840},
    {kSettingsBlockId, 60284, 1240},
    {kCurrentFixBlockId, 61524, 128},
    {15, 61652, 128},
    {7, 61780, 152},
    {8, 61932, 648},
    {9, 62580, 474},
    {10, 63054, 1040},
    {11, 64094, 26},
    {kTrackLogBlockId, 64120, 64024},
    {kWaypointMessageBlockId, 128144, 6434},
    {kUserDatumBlockId, 134578, 184},
    {kUserGridBlockId, 134762, 264},
    {kDirectoryEndId, 0, 0},
};

// The directory entry of a block id; all zero for an id the file has not.
constexpr MemoryDatEntry DirectoryEntry(uint32_t id) {
  for (const MemoryDatEntry& entry : kMemoryDatDirectory)
    if (entry.id == id) return entry;
  return {};
}

// ---- Stores -----------------------------------------------------------------

// Block 3: 1008 waypoint records of 48 bytes, their check word, 6 unused
// bytes.
inline constexpr uint32_t kWaypointRecordSize = 48;
inline constexpr CheckedRecord kWaypointStore{kWaypointBlockId, DirectoryEntry(kWaypointBlockId).size, 0,
                                              1008 * kWaypointRecordSize};

// Block 4: 20 route records of 492 bytes, each with its own check word over
// its first 490 bytes.
inline constexpr uint32_t kRouteRecordSize = 492;
constexpr CheckedRecord RouteRecord(uint32_t route) {
  return {kRouteBlockId, 20 * kRouteRecordSize, route * kRouteRecordSize, 490};
}

// Block 6: the current fix with its odometers, checked over its first 120
// bytes; the trip odometer (f64, metres) lies at byte 112.
inline constexpr CheckedRecord kCurrentFixBlock{kCurrentFixBlockId, DirectoryEntry(kCurrentFixBlockId).size, 0, 120};
inline constexpr uint32_t kCurrentFixTripOdometer = 112;

// Block 5: the settings fields, checked over the first 1236 of its 1240
// bytes.
inline constexpr CheckedRecord kSettingsRecord{kSettingsBlockId, DirectoryEntry(kSettingsBlockId).size, 0, 1236};

// ---- Settings fields (offsets within the settings block) --------------------

inline constexpr uint32_t kNavPageMask = 4;              // u16, enable bits of the nine pages
inline constexpr uint32_t kNavPageIndex = 8;             // i32, current navigation page 0..8
inline constexpr uint32_t kPrimaryGridType = 20;         // i32
inline constexpr uint32_t kSecondaryGridType = 24;       // i32
inline constexpr uint32_t kPrimaryDatum = 68;            // i16, datum table index
inline constexpr uint32_t kSecondaryDatum = 70;          // i16
inline constexpr uint32_t kBearingUnit = 60;            // i32, 0 degrees, 1 mils
inline constexpr uint32_t kTimeFormat = 72;             // i32, 0 24-hour, 1 12-hour, 2 UTC
inline constexpr uint32_t kDistanceUnits = 104;          // i32, 2 = kilometres and metres
inline constexpr uint32_t kSpeedUnits = 108;             // i32
inline constexpr uint32_t kElevationUnits = 112;         // i32, 0 metres, 1 feet
inline constexpr uint32_t kTrackMode = 184;              // i32, 0 off
inline constexpr uint32_t kPrimaryOsgbPrecision = 196;   // i32, 0 = 1 m
inline constexpr uint32_t kGpsFixAlarmOn = 272;          // u8
inline constexpr uint32_t kNavigationMode = 312;         // u32, 0 route, 1 goto, 2 none
inline constexpr uint32_t kActiveRoute = 316;            // i16, -1 none
inline constexpr uint32_t kMapOrientation = 324;         // i32, 0 track up
inline constexpr uint32_t kShowMapInfo = 333;            // u8, the map display switch "Waypoints"
inline constexpr uint32_t kMapZoomLevel = 346;           // i16
inline constexpr uint32_t kMapCategoryDisplayFlags = 352;  // u8[512], one per map category
inline constexpr uint32_t kPositionPageFields = 872;     // i32[2]
inline constexpr uint32_t kLargeDataPageFields = 904;    // i32[4]
inline constexpr uint32_t kShowPositionTips = 1004;      // u8
inline constexpr uint32_t kUiLanguage = 1016;            // i32, 0 English .. 9 Japanese
inline constexpr uint32_t kStartupMode = 1032;           // i32, 2 = skip the splash
inline constexpr uint32_t kDetailMapFile = 1036;         // char[14]
inline constexpr uint32_t kBaseMapFile = 1064;           // char[14]
inline constexpr uint32_t kAreaUnits = 1188;             // i32
inline constexpr uint32_t kPendingJobFile = 1192;        // char[14]
inline constexpr uint32_t kLogTimeInterval = 1208;       // i16, seconds
inline constexpr uint32_t kAreaUnit = 1212;              // i32
inline constexpr uint32_t kRasterMapFile = 1216;         // char[14]
inline constexpr uint32_t kRasterMapStorage = 1232;      // i32
// The width of every file-name field (char[14], NUL-terminated).
inline constexpr uint32_t kFileNameFieldSize = 14;

static_assert(DirectoryEntry(kWaypointBlockId).offset + DirectoryEntry(kWaypointBlockId).size ==
              DirectoryEntry(kRouteBlockId).offset);
static_assert(DirectoryEntry(kRouteBlockId).size == 20 * kRouteRecordSize);
static_assert(DirectoryEntry(kSaveCounterId).offset + DirectoryEntry(kSaveCounterId).size == kMemoryDatSize);

}  // namespace ostrel::testing
