#include "mapview/screen/map_view_record.h"

namespace ostrel {
namespace {
MapViewRecord gRecords[2];
int gCurrent = kPositionViewRecord;

int RecordIndex(int index) { return index == kCursorViewRecord ? kCursorViewRecord : kPositionViewRecord; }
}  // namespace

MapViewRecord& GetMapViewRecord(int index) { return gRecords[RecordIndex(index)]; }

MapViewRecord& CurrentMapViewRecord() { return gRecords[gCurrent]; }

void SetCurrentMapViewRecord(int index) { gCurrent = RecordIndex(index); }

void ResetMapViewRecords() {
  gRecords[0] = gRecords[1] = MapViewRecord();
  gCurrent = kPositionViewRecord;
}

}  // namespace ostrel
