// The two map view records: record 0 is the cursor's view, record 1 the
// position's; one of them is current. So far a record keeps only its map
// image point and its position; the fix copy, the marker heading and the
// follow state come with the map screen's scrolling.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"

namespace ostrel {

struct MapViewRecord {
  int32_t X = 0, Y = 0;                // map image point
  double Longitude = 0, Latitude = 0;  // degrees
};

inline constexpr int kCursorViewRecord = 0;
inline constexpr int kPositionViewRecord = 1;

// Record 0 or 1 (any other index gives record 1).
MapViewRecord& GetMapViewRecord(int index);
MapViewRecord& CurrentMapViewRecord();
void SetCurrentMapViewRecord(int index);
// Both records zero, the position view current.
void ResetMapViewRecords();
// Makes record `index` current with the fix's position (degrees) as its
// centre; screens that show a chosen point then ask for a re-fit
// (kMapRefreshViewRecord). The map image point is not computed yet.
void SelectMapViewRecord(const PositionFix& fix, int index);

}  // namespace ostrel
