/*
 * Holds the two view records and the index of the current one. RecordIndex turns every index other
 * than the cursor's into the position's, so neither the array access nor gCurrent can go out of
 * range.
 */
#include "mapview/screen/map_view_record.h"

#include <numbers>

namespace ostrel {
namespace {
MapViewRecord gRecords[2];
int gCurrent = kPositionViewRecord;

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

int RecordIndex(int index) { return index == kCursorViewRecord ? kCursorViewRecord : kPositionViewRecord; }
}  // namespace

MapViewRecord& GetMapViewRecord(int index) { return gRecords[RecordIndex(index)]; }

MapViewRecord& CurrentMapViewRecord() { return gRecords[gCurrent]; }

void SetCurrentMapViewRecord(int index) { gCurrent = RecordIndex(index); }

void ResetMapViewRecords() {
  gRecords[0] = gRecords[1] = MapViewRecord();
  gCurrent = kPositionViewRecord;
}

void SelectMapViewRecord(const PositionFix& fix, int index) {
  MapViewRecord& record = GetMapViewRecord(index);
  // The fix is in radians: a latitude of pi / 4 is stored as 45 degrees.
  record.Latitude = fix.latitude * kDegreesPerRadian;
  record.Longitude = fix.longitude * kDegreesPerRadian;
  SetCurrentMapViewRecord(index);
}

}  // namespace ostrel
