/*
 * Lays out a grid of point features from the current fix and steers the user from one to the next.
 * Creation checks room and memory, appends one entry per point row by row, and leaves the first
 * index, the dimensions, the cursor and two markers in the shared job state. The walk reads that
 * state to choose the next unvisited point, so it finds nothing to do until a grid has been
 * created. Gotos to a grid point or a picked feature share one waypoint, and the previous goto is
 * cleared before a new one starts.
 */
#include "gis/job/job_grid.h"

#include <cmath>
#include <memory>

#include "frame/base/critical_section.h"
#include "frame/device/alarms.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/ecef.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_record_io.h"
#include "gis/job/job_state.h"
#include "gis/job/record_memory.h"
#include "gis/job/vertex_conversion.h"
#include "mapview/view/map_coordinates.h"
#include "navigation/fix/position_fix.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/stores/store_coordinate_waypoint.h"

namespace ostrel {
namespace {

constexpr int32_t kGridMemoryLimit = 4980000;

// The result points into the document, so callers hold the job model lock for as long as they use
// it. An index out of range and a type that is not a grid both give null.
const GridFeatureTypeRecord* GridTypeAt(int typeIndex) {
  const JobDocument& document = GetJobDocument();
  if (typeIndex < 0 || typeIndex >= document.featureTypes.Count()) return nullptr;
  const FeatureTypeRecord& type = *document.featureTypes[size_t(typeIndex)];
  return type.IsGrid() ? static_cast<const GridFeatureTypeRecord*>(&type) : nullptr;
}

// The record memory a grid point charges: its entry and values.
int64_t GridPointBytes(const FeatureTypeRecord& type) {
  // Two numeric definitions and one of another kind give 4 * (3 + 7) = 40 for the entry and 16 +
  // 16 + 8 = 40 for the values, 80 bytes a point.
  int64_t bytes = 4 * (int64_t(type.definitions.Count()) + 7);
  for (const auto& definition : type.definitions) bytes += definition->Kind() == kAttributeNumeric ? 16 : 8;
  return bytes;
}

// Moves a position by a local east and north step (metres).
struct GridWalker {
  // The three fields describe one place and change together: the angles give the directions of a
  // step, the earth-centred point takes the movement.
  EcefPoint ecef;
  double latitude;   // radians
  double longitude;  // radians

  void Step(double east, double north) { StepWgs84Position(ecef, latitude, longitude, east, north); }
};

// Ends any feature goto and starts one to a WGS 84 position (degrees)
// through the feature goto waypoint.
bool GotoPosition(double latitudeDegrees, double longitudeDegrees, const char* name) {
  double latitude = latitudeDegrees / kRadToDeg;
  double longitude = longitudeDegrees / kRadToDeg;
  // Converts both angles in place, so the waypoint is stored in the user's primary datum and not
  // in WGS 84.
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, latitude, longitude);
  if (StoreCoordinateWaypoint(kGisFeatureWaypoint, latitude, longitude, name) < 0) return false;
  StartGoto(kGisFeatureWaypoint);
  return true;
}

// There is no range check here; the walk passes only indices between the first and last grid
// point, which it has tested against the entry count.
bool IsRevisitedAt(int index) { return GetJobDocument().entries[size_t(index)].IsRevisited(); }

}  // namespace

// Rotates the local axes into the earth-centred ones. At latitude 0 and longitude 0 the result is
// (up, east, north).
EcefOffset LocalToEcefOffset(double latitude, double longitude, double east, double north, double up) {
  double sinLat = std::sin(latitude), cosLat = std::cos(latitude);
  double sinLon = std::sin(longitude), cosLon = std::cos(longitude);
  return EcefOffset{-sinLon * east - sinLat * cosLon * north + cosLat * cosLon * up,
                    cosLon * east - sinLat * sinLon * north + cosLat * sinLon * up,
                    cosLat * north + sinLat * up};
}

void StepWgs84Position(EcefPoint& ecef, double& latitude, double& longitude, double east, double north) {
  EcefOffset offset = LocalToEcefOffset(latitude, longitude, east, north, 0.0);
  ecef.x += offset.dx;
  ecef.y += offset.dy;
  ecef.z += offset.dz;
  float height = 0.0f;
  // The angles are refreshed from the moved point so that the next step takes its east and north
  // there. The height is not needed and is dropped.
  EcefToGeodeticWgs84(ecef, latitude, longitude, height);
}

bool CanCreateGridFeatures(int typeIndex) {
  JobModelGuard lock;
  const GridFeatureTypeRecord* grid = GridTypeAt(typeIndex);
  if (grid == nullptr || grid->columns == 0 || grid->rows == 0) return false;
  // Widened before multiplying, so large dimensions cannot overflow 32 bits.
  int64_t points = int64_t(grid->columns) * grid->rows;
  const FeatureEntryArray& entries = GetJobDocument().entries;
  if (points > int64_t(entries.Capacity()) - entries.Count()) return false;
  // The comparison is strict: with 8000 bytes left, 100 points of 80 bytes are refused.
  return points * GridPointBytes(*grid) < int64_t(kGridMemoryLimit) - RecordMemoryCounter();
}

bool CreateGridFeatures(int typeIndex) {
  // CanCreateGridFeatures takes this lock again below, so it must allow nesting on one thread.
  JobModelGuard lock;
  JobState& state = GetJobState();
  const GridFeatureTypeRecord* grid = GridTypeAt(typeIndex);
  PositionFix fix;
  FixHeader header;
  if (state.loggingStopped || grid == nullptr || GetCurrentFix(fix, header) == 0) return false;
  // Refused whole rather than stopped halfway with a partial grid in the file.
  if (!CanCreateGridFeatures(typeIndex)) return false;
  double heading = grid->rotation / kRadToDeg;
  // Rows advance along the heading and columns 90 degrees to its right. With rotation 0 rows go
  // north and columns east; with rotation 90 and spacing 10 rows go 10 m east and columns 10 m
  // south.
  double rowNorth = grid->spacing * std::cos(heading), rowEast = grid->spacing * std::sin(heading);
  double columnNorth = -grid->spacing * std::sin(heading), columnEast = grid->spacing * std::cos(heading);
  state.gridPointCount = 0;
  state.gridPointsVisited = 0;
  JobDocument& document = GetJobDocument();
  GridWalker rowStart{EcefPoint{header.x, header.y, header.z}, fix.latitude, fix.longitude};
  for (int row = 0; row < grid->rows; ++row) {
    // A copy, so stepping along the columns leaves the row's start in place for the next row.
    GridWalker point = rowStart;
    for (int column = 0; column < grid->columns; ++column) {
      if (RecordMemoryCounter() > kGridMemoryLimit || !StartFeature(typeIndex, false)) return false;
      WriteFeatureAttributeValues();
      FeatureEntry& entry = *GetOpenFeature();
      // The walk computes an index as first + columns * row + column, which relies on the points
      // being appended one after another in this order.
      if (state.gridPointCount == 0) state.firstGridPoint = document.IndexOfFeatureEntry(&entry);
      Vertex at = PositionToVertex(point.latitude, point.longitude);
      ChargeRecordMemory(kDeviceVertexRecordBytes);
      entry.geometry = std::make_unique<VertexRecord>(at.x, at.y);
      // On load a vertex goes to the entry its slot selected last, so it is written before the
      // next point is started.
      WriteJobRecord(*entry.geometry, GetJobStream());
      ++state.gridPointCount;
      point.Step(columnEast, columnNorth);
    }
    rowStart.Step(rowEast, rowNorth);
  }
  GetJobStream().Flush();
  state.gridColumns = grid->columns;
  state.gridRows = grid->rows;
  ResumeFeature(&document.entries[size_t(state.firstGridPoint)]);
  state.gridCursor = state.firstGridPoint;
  // Markers at row 0, column -1 place the previous point just left of the first one, so the walk
  // sets off towards higher columns.
  state.gridColumnMarker = -1;
  state.gridRowMarker = 0;
  return true;
}

void GotoNextGridPoint() {
  JobModelGuard lock;
  ClearFeatureGoto();
  JobState& state = GetJobState();
  JobDocument& document = GetJobDocument();
  const int first = state.firstGridPoint;
  const int columns = state.gridColumns;
  const int rows = state.gridRows;
  const int last = first + state.gridPointCount - 1;
  // Also keeps zero columns from reaching the division below, and stops when entries were removed
  // and the grid no longer fits the array.
  if (state.gridPointCount <= 0 || columns <= 0 || rows <= 0 || first < 0 ||
      last >= document.entries.Count()) {
    return;
  }
  int k = state.gridCursor;
  // GotoSelectedFeature can leave the cursor on a feature outside the grid.
  if (k < first || k > last) k = first;
  bool wrapped = false;
  // Each pass steps through every point once; the bound only guards against
  // a walk state that the screens changed in between.
  int steps = 2 * state.gridPointCount + 4;
  do {
    if (--steps < 0) return;
    int row = (k - first) / columns;
    int column = (k - first) % columns;
    int nextRow = row;
    int nextColumn = column;
    // The markers hold the point before this one, and the walk continues away from it: across rows
    // if it lay in another row, otherwise along the row.
    if (state.gridRowMarker < row) {
      nextRow = row + 1;
    } else if (state.gridRowMarker > row) {
      nextRow = row - 1;
    } else {
      nextColumn = state.gridColumnMarker <= column ? column + 1 : column - 1;
    }
    state.gridRowMarker = row;
    state.gridColumnMarker = column;
    // With 3 columns and 2 rows the offsets run 0, 1, 2, 5, 4, 3. At offset 2 the next column
    // would be 3, so the walk moves up to offset 5 with column marker 3, which makes the following
    // step go down to column 1.
    if (nextColumn < 0 || nextColumn >= columns) {
      state.gridRowMarker = row + 1;
      state.gridColumnMarker = nextColumn;  // reverses the direction on the next row
      nextRow = row + 1;
      nextColumn = column;
    } else if (nextRow < 0 || nextRow >= rows) {
      state.gridRowMarker = nextRow;
      state.gridColumnMarker = column + 1;
      nextRow = row;
      nextColumn = column + 1;
    }
    k = first + columns * nextRow + nextColumn;
    if (k < first || k > last) {
      // The first overrun restarts at the first point, which the loop condition then tests as
      // well. A second one ends the search with the old goto already cleared.
      if (wrapped) return;
      wrapped = true;
      k = first;
      state.gridRowMarker = 0;
      state.gridColumnMarker = -1;
    }
  } while (IsRevisitedAt(k));
  FeatureEntry& target = document.entries[size_t(k)];
  if (!target.geometry || target.geometry->Kind() != kGeometryPoint) return;
  const auto& point = static_cast<const VertexRecord&>(*target.geometry);
  const FeatureTypeRecord* type = document.TypeOf(target);
  GotoPosition(VertexLatitudeDegrees(point.y), VertexLongitudeDegrees(point.x), type ? type->name : "");
  state.gotoFeature = &target;
  state.gridCursor = k;
}

void GotoSelectedFeature() {
  JobModelGuard lock;
  ClearFeatureGoto();
  JobState& state = GetJobState();
  const FeatureEntry* picked = state.pickedFeature;
  double latitude = 0.0, longitude = 0.0;
  if (picked != nullptr && picked->geometry && picked->geometry->Kind() == kGeometryPoint) {
    const auto& point = static_cast<const VertexRecord&>(*picked->geometry);
    latitude = VertexLatitudeDegrees(point.y);
    longitude = VertexLongitudeDegrees(point.x);
  } else {
    GeoPoint view = GetMapViewPosition();
    latitude = view.Latitude;
    longitude = view.Longitude;
  }
  // A picked line or area still gives its type's name and becomes the goto feature, although the
  // target is the map view's position.
  const FeatureTypeRecord* type = picked != nullptr ? GetJobDocument().TypeOf(*picked) : nullptr;
  GotoPosition(latitude, longitude, type != nullptr ? type->name : GetUiMessage(text::kMapPos));
  state.gotoFeature = state.pickedFeature;
  state.gridCursor = state.pickedFeatureIndex;
}

void ClearFeatureGoto() {
  JobModelGuard lock;
  ClearGoto();
  WaypointStore::Delete(kSearchResultWaypoint);
  WaypointStore::Delete(kGisFeatureWaypoint);
  GetJobState().gotoFeature = nullptr;
  // Taken inside the job model lock; code that needs both must keep this order or risk a deadlock.
  CriticalSectionGuard data(GlobalDataLock());
  for (AlarmRecord* alarm = AlarmListHead(); alarm != nullptr;) {
    // Read before the alarm may leave the list.
    AlarmRecord* next = alarm->next;
    if (alarm->kind == AlarmKind::kArrival) RemoveAlarm(alarm);
    alarm = next;
  }
}

bool GetPendingGotoFeatureType(std::string& typeName) {
  JobModelGuard lock;
  const FeatureEntry* target = GetJobState().gotoFeature;
  // On false the caller's text is left unchanged.
  if (target == nullptr) return false;
  const FeatureTypeRecord* type = GetJobDocument().TypeOf(*target);
  typeName = type != nullptr ? type->name : "";
  return true;
}

}  // namespace ostrel
