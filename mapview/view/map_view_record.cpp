/*
 * Keeps the view records, the selected record and the map reference position in one static object,
 * which the functions here read and write. Selecting takes a copy of a record and puts a fix into
 * it, with the radians turned to degrees; the image point is worked out only when the selected
 * record is fetched, so it fits the map as it stands then.
 */
#include "mapview/view/map_view_record.h"

#include "mapview/view/map_coordinates.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

struct ViewRecords {
  MapViewRecord records[2];
  int current = kPositionViewRecord;
  MapViewRecord selected;
  int selectedIndex = kPositionViewRecord;
  double centreLatitude = 0, centreLongitude = 0;

  // Needed because a follow state of 0 would put record 0 in cursor mode; record 1 keeps its
  // default 0 and so follows.
  ViewRecords() { records[kCursorViewRecord].FollowState = kViewNotInCursorMode; }
};

ViewRecords& Views() {
  static ViewRecords views;
  return views;
}

bool IsRecordNumber(int n) { return n == kCursorViewRecord || n == kPositionViewRecord; }
// Folds a stray index such as 7 to record 1, so the accessors cannot index outside the array;
// SelectMapViewRecord refuses such an index instead.
int RecordIndex(int index) { return index == kCursorViewRecord ? kCursorViewRecord : kPositionViewRecord; }

}  // namespace

MapViewRecord& GetMapViewRecord(int index) { return Views().records[RecordIndex(index)]; }

MapViewRecord& CurrentMapViewRecord() { return Views().records[Views().current]; }

int CurrentMapViewRecordIndex() { return Views().current; }

void SetCurrentMapViewRecord(int index) { Views().current = RecordIndex(index); }

// Assigns into the same object, so references handed out earlier stay valid and see the reset
// values. The map reference position goes back to 0, 0 as well.
void ResetMapViewRecords() { Views() = ViewRecords(); }

void CopyViewPosition(MapViewRecord& to, const MapViewRecord& from) {
  to.X = from.X;
  to.Y = from.Y;
  to.Longitude = from.Longitude;
  to.Latitude = from.Latitude;
  to.Fix = from.Fix;
}

int SelectMapViewRecord(const PositionFix& fix, int index) {
  if (!IsRecordNumber(index)) return 0;
  ViewRecords& views = Views();
  // The whole record is copied first; the fix and degrees then replace the copied ones, while
  // records[index] itself stays unchanged.
  views.selected = views.records[index];
  views.selected.Fix = fix;
  views.selected.Latitude = fix.latitude * kRadToDeg;
  views.selected.Longitude = fix.longitude * kRadToDeg;
  views.selectedIndex = index;
  return 1;
}

int GetSelectedViewRecord(MapViewRecord& record) {
  ViewRecords& views = Views();
  const MapImagePoint p = GeoToScreen(views.selected.Longitude, views.selected.Latitude);
  views.selected.X = p.x;
  views.selected.Y = p.y;
  record = views.selected;
  return views.selectedIndex;
}

void SetMapCenter(double latitude, double longitude) {
  Views().centreLatitude = latitude;
  Views().centreLongitude = longitude;
}

void GetMapCenter(double& latitude, double& longitude) {
  latitude = Views().centreLatitude;
  longitude = Views().centreLongitude;
}

}  // namespace ostrel
