// The two map view records: record 0 is the cursor's view, record 1 the
// position's; a pointer names the current one. Each keeps its point of the
// map image, its position, a copy of its fix, the heading sector of the
// position marker and its follow state. Record 0's follow state is 0 while
// the map is in cursor mode; record 1's is 0 while the map follows the
// position and 1 while the map is held and the marker moves over it.
//
// Screens that show a chosen point put it into the selected view record
// (SelectMapViewRecord) and ask for the view to be rebuilt around it
// (kMapRefreshViewRecord); the update cycle then makes it record n.
//
// The map reference position (SetMapCenter) is where the cursor's bearing
// and distance are measured from. GUI thread.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"

namespace ostrel {

struct MapViewRecord {
  int32_t X = 0, Y = 0;                // map image point
  double Longitude = 0, Latitude = 0;  // degrees
  PositionFix Fix{};                   // the cursor view fills only its latitude and longitude
  int16_t HeadingSector = 16;          // 0..15, or 16 for no heading
  uint32_t BoxMode = 0;                // cursor view: 1 while the information box is shown (edge-jump mode)
  uint32_t CursorStyle = 0;            // cursor view: 0 sprite, 2 none, any other value cross-hair
  uint32_t FollowState = 0;
};

inline constexpr int kCursorViewRecord = 0;
inline constexpr int kPositionViewRecord = 1;
// Follow states.
inline constexpr uint32_t kViewFollows = 0;        // record 0: cursor mode; record 1: the map follows
inline constexpr uint32_t kViewHeld = 1;           // record 1: the map is held
inline constexpr uint32_t kViewNotInCursorMode = 2;  // record 0 outside cursor mode

// Copies the point, the position and the fix of one record into another
// (the follow state and the cursor words stay).
void CopyViewPosition(MapViewRecord& to, const MapViewRecord& from);

// Record 0 or 1 (any other index gives record 1).
MapViewRecord& GetMapViewRecord(int index);
MapViewRecord& CurrentMapViewRecord();
int CurrentMapViewRecordIndex();
void SetCurrentMapViewRecord(int index);
// Both records zero, record 0 out of cursor mode, the position view
// current and following; the selected record cleared.
void ResetMapViewRecords();

// Copies view record `index` with the fix (its position also in degrees)
// into the selected view record; 0 (nothing done) for an index other than
// 0 and 1.
int SelectMapViewRecord(const PositionFix& fix, int index);
// The selected record, its map image point computed anew; returns its
// index.
int GetSelectedViewRecord(MapViewRecord& record);

// The map reference position (radians).
void SetMapCenter(double latitude, double longitude);
void GetMapCenter(double& latitude, double& longitude);

}  // namespace ostrel
