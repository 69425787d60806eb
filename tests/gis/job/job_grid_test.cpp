// Grid features laid out around the position, checked against
// GeographicLib's local cartesian frame; the serpentine walk over the grid;
// grids that do not fit; the goto to a picked feature.
#include <gtest/gtest.h>

#include <GeographicLib/LocalCartesian.hpp>

#include "frame/device/alarms.h"
#include "navigation/guidance/arrival_alarm.h"
#include "gis/job/job_grid.h"
#include "gis/job/record_memory.h"
#include "mapview/view/map_view_record.h"
#include "tests/gis/job_engine_fixture.h"

namespace ostrel::testing {
namespace {

// Lays grids of point features out around a position fix, walks them with the goto and compares
// the points with a separately computed local frame. Grid changes the grid type inside the open
// job's document, SetFix supplies the position of the first point, and CreateGridFeatures then
// appends the points row by row; GotoNextGridPoint moves the cursor in the job state over them.
// The engine and the helpers share document and job state, so NewJob has to come first, and Grid
// and SetFix before the grid is created.
class JobGridTest : public JobEngineTest {
 protected:
  // The generic library's grid type laid out as columns x rows.
  GridFeatureTypeRecord& Grid(int columns, int rows, double spacing, double rotation) {
    // The cast is unchecked: kGridType has to be the index of a grid type in the loaded library.
    auto& grid = static_cast<GridFeatureTypeRecord&>(*GetJobDocument().featureTypes[kGridType]);
    grid.columns = uint16_t(columns);
    grid.rows = uint16_t(rows);
    grid.spacing = spacing;
    grid.rotation = rotation;
    return grid;
  }
  FeatureEntry& Entry(int index) { return GetJobDocument().entries[size_t(index)]; }
  // The grid cursors of n calls of GotoNextGridPoint.
  std::vector<int> Walk(int n) {
    std::vector<int> cursors;
    for (int i = 0; i < n; ++i) {
      GotoNextGridPoint();
      cursors.push_back(GetJobState().gridCursor);
    }
    return cursors;
  }
  void SetVisited(std::initializer_list<int> visited) {
    // Clears the flags of all entries first, because creating a grid leaves its first point marked
    // as revisited.
    for (int i = 0; i < GetJobDocument().entries.Count(); ++i) Entry(i).typeField &= kTypeIndexMask;
    for (int i : visited) Entry(i).typeField |= kRevisitedBit;
  }
};

TEST_F(JobGridTest, ARotatedGridLiesWhereTheLocalFrameOfItsFirstPointPutsIt) {
  ASSERT_TRUE(NewJob());
  Grid(3, 2, 50.0, 30.0);
  SetFix(45.0, 7.0, 1000.0);
  ASSERT_TRUE(CanCreateGridFeatures(kGridType));
  ASSERT_TRUE(CreateGridFeatures(kGridType));
  ASSERT_EQ(GetJobDocument().entries.Count(), 6);
  GeographicLib::LocalCartesian local(45.0, 7.0, 0.0);
  const double h = 30.0 * kDeg;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The rotation turns clockwise: at 30 degrees one column step goes 43.3 m east and 25 m
      // south, one row step 25 m east and 43.3 m north.
      double east = 50.0 * (column * std::cos(h) + row * std::sin(h));
      double north = 50.0 * (-column * std::sin(h) + row * std::cos(h));
      double lat, lon, height;
      local.Reverse(east, north, 0.0, lat, lon, height);
      const FeatureEntry& point = Entry(row * 3 + column);
      ASSERT_EQ(point.geometry->Kind(), kGeometryPoint);
      const auto& vertex = static_cast<const VertexRecord&>(*point.geometry);
      std::array<int32_t, 2> expected = VertexOf(lat, lon);
      // One unit, 0.00001 degrees, is left for rounding.
      EXPECT_NEAR(vertex.x, expected[0], 1) << row << "," << column;
      EXPECT_NEAR(vertex.y, expected[1], 1) << row << "," << column;
    }
  }
  // The first point is the open feature, reopened; the walk starts there.
  EXPECT_EQ(GetOpenFeature(), &Entry(0));
  EXPECT_TRUE(Entry(0).IsRevisited());
  EXPECT_EQ(GetJobState().gridPointCount, 6);
  EXPECT_EQ(GetJobState().firstGridPoint, 0);
  EXPECT_EQ(GetJobState().gridCursor, 0);
  EXPECT_FALSE(IsNewFeatureOpen());

  jobwrite::JobFileDump dump = Dump();
  std::vector<uint8_t> types = Types(dump, 9);  // behind the library
  std::vector<uint8_t> expected;
  // Each point logs its entry, a text value, the end of the values and a vertex; the lone 6 after
  // the six groups reopens the first point.
  for (int i = 0; i < 6; ++i) expected.insert(expected.end(), {6, 14, 24, 20});
  expected.push_back(6);
  EXPECT_EQ(types, expected);
  EXPECT_EQ(dump.records.back().fields, (jobwrite::JobFields{int64_t(0), int64_t(0x8000 | kGridType)}));
  ASSERT_TRUE(FinishFeature(false));
  EXPECT_EQ(Reloaded(), InMemory());
}

TEST_F(JobGridTest, TheWalkGoesRowByRowInASerpentineAndWrapsOnce) {
  ASSERT_TRUE(NewJob());
  Grid(3, 2, 20.0, 0.0);
  SetFix(45.0, 7.0, 1000.0);
  ASSERT_TRUE(CreateGridFeatures(kGridType));
  SetVisited({});
  // The points lie as 0 1 2 and 3 4 5. From 0 the walk goes along the first row, enters the next
  // one at 5, comes back to 3 and wraps to 0.
  EXPECT_EQ(Walk(7), (std::vector<int>{1, 2, 5, 4, 3, 0, 1}));

  // Visited points are skipped; when none is left the walk stops.
  GetJobState().gridCursor = 0;
  GetJobState().gridRowMarker = 0;
  GetJobState().gridColumnMarker = -1;
  SetVisited({0, 2, 4});
  // The full order is 1 2 5 4 3 0; without 0, 2 and 4 that leaves 1, 5, 3 and then 1 again.
  EXPECT_EQ(Walk(4), (std::vector<int>{1, 5, 3, 1}));
  SetVisited({0, 1, 2, 3, 4, 5});
  // Drops the goto of the last walk, so a null gotoFeature means that the call set none.
  ClearGoto();
  GotoNextGridPoint();
  EXPECT_EQ(GetJobState().gotoFeature, nullptr);
  EXPECT_EQ(GetJobState().gridCursor, 1) << "nothing left: no goto";
}

TEST_F(JobGridTest, TheGotoWaypointHoldsTheGridPointInThePrimaryDatum) {
  ASSERT_TRUE(NewJob());
  WriteSetting(setting::PrimaryDatum, int16_t(25));  // not WGS 84
  Grid(3, 2, 20.0, 0.0);
  SetFix(45.0, 7.0, 1000.0);
  ASSERT_TRUE(CreateGridFeatures(kGridType));
  GotoNextGridPoint();
  ASSERT_EQ(GetJobState().gotoFeature, &Entry(1));
  WaypointRecord target{};
  ASSERT_EQ(WaypointStore::Get(target, kGisFeatureWaypoint), 1);
  const auto& vertex = static_cast<const VertexRecord&>(*Entry(1).geometry);
  // y holds the latitude negated, in units of 0.00001 degrees: 45 degrees is -4500000.
  EXPECT_NEAR(target.latitude, -vertex.y * 0.00001 * kDeg, 1e-9) << "stored back in WGS 84, unshifted";
  EXPECT_NEAR(target.longitude, vertex.x * 0.00001 * kDeg, 1e-9);
  EXPECT_EQ(std::string(target.name, 4), "Grid");
  LegRecord leg{};
  RoutePointRef from{}, to{};
  EXPECT_EQ(GetGotoLeg(leg, from, to), 1);
  EXPECT_EQ(to.waypoint, kGisFeatureWaypoint);
}

TEST_F(JobGridTest, AGridThatDoesNotFitIsRefusedWhole) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  Grid(40, 40, 5.0, 0.0);  // 1600 points: more than the entry array takes
  EXPECT_FALSE(CanCreateGridFeatures(kGridType));
  EXPECT_FALSE(CreateGridFeatures(kGridType));
  EXPECT_EQ(GetJobDocument().entries.Count(), 0);
  EXPECT_FALSE(IsLoggingStopped());
  EXPECT_EQ(Types(Dump(), 9), std::vector<uint8_t>{}) << "nothing of it in the file";

  Grid(10, 10, 5.0, 0.0);
  EXPECT_TRUE(CanCreateGridFeatures(kGridType));
  // 100 points of 4 x (1 + 7) + 8 bytes: 4000 bytes.
  ChargeRecordMemory(4980000 - RecordMemoryCounter() - 4000);
  // The counter stands at 4976000 and the grid needs 4000; arriving exactly at 4980000 is already
  // refused.
  EXPECT_FALSE(CanCreateGridFeatures(kGridType));
  EXPECT_FALSE(CanCreateGridFeatures(kPointType)) << "not a grid";
  Grid(0, 10, 5.0, 0.0);
  // No columns means no points and nothing to charge; the empty layout itself is what gets
  // refused.
  EXPECT_FALSE(CanCreateGridFeatures(kGridType));
}

TEST_F(JobGridTest, GotoSelectedFeatureTargetsThePickedPointOrTheMapPosition) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  ASSERT_TRUE(StartFeature(kPointType, false));
  ASSERT_TRUE(BeginFeatureLogging());
  ASSERT_TRUE(FinishFeature(false));
  // Moving the fix away shows that the target comes from the picked point and not from the current
  // position.
  SetFix(45.01, 7.01, 1001.0);
  JobState& state = GetJobState();
  state.pickedFeature = &Entry(0);
  state.pickedFeatureIndex = 0;
  GotoSelectedFeature();
  WaypointRecord target{};
  ASSERT_EQ(WaypointStore::Get(target, kGisFeatureWaypoint), 1);
  EXPECT_NEAR(target.latitude, 45.0 * kDeg, 1e-9);
  EXPECT_EQ(std::string(target.name, 5), "Point");
  EXPECT_EQ(state.gotoFeature, &Entry(0));
  EXPECT_EQ(state.gridCursor, 0);

  // An arrival alarm for this waypoint must end together with its goto.
  RaiseArrivalAlarm(kGisFeatureWaypoint);
  ASSERT_TRUE(IsAlarmActive(AlarmKind::kArrival));
  ClearFeatureGoto();
  EXPECT_EQ(WaypointStore::Get(target, kGisFeatureWaypoint), 0);
  EXPECT_EQ(state.gotoFeature, nullptr);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kArrival));
  LegRecord leg{};
  RoutePointRef from{}, to{};
  EXPECT_EQ(GetGotoLeg(leg, from, to), 0);

  // Nothing picked: the map view's position under "Map Pos".
  state.pickedFeature = nullptr;
  state.pickedFeatureIndex = -1;
  SetCurrentMapViewRecord(kCursorViewRecord);
  CurrentMapViewRecord().Latitude = 46.5;
  CurrentMapViewRecord().Longitude = 8.25;
  GotoSelectedFeature();
  // Put back before the assertions, since a failing ASSERT leaves the test at once.
  ResetMapViewRecords();
  ASSERT_EQ(WaypointStore::Get(target, kGisFeatureWaypoint), 1);
  EXPECT_EQ(std::string(target.name, 7), "Map Pos");
  EXPECT_NEAR(target.latitude, 46.5 * kDeg, 1e-9);
  EXPECT_NEAR(target.longitude, 8.25 * kDeg, 1e-9);
  EXPECT_EQ(state.gridCursor, -1);
}

TEST(LocalToEcefOffset, TurnsEastNorthAndUpIntoTheEarthCentredFrame) {
  // At the equator and the prime meridian east is +Y, north +Z, up +X.
  EcefOffset at0 = LocalToEcefOffset(0.0, 0.0, 1.0, 2.0, 3.0);
  // Offsets 1, 2 and 3 are distinct so that a swapped axis shows.
  EXPECT_NEAR(at0.dx, 3.0, 1e-12);
  EXPECT_NEAR(at0.dy, 1.0, 1e-12);
  EXPECT_NEAR(at0.dz, 2.0, 1e-12);
  // At the north pole on 90 E: east is -X, north is -Y.
  EcefOffset pole = LocalToEcefOffset(90.0 * kDeg, 90.0 * kDeg, 1.0, 2.0, 3.0);
  EXPECT_NEAR(pole.dx, -1.0, 1e-12);
  EXPECT_NEAR(pole.dy, -2.0, 1e-12);
  EXPECT_NEAR(pole.dz, 3.0, 1e-12);
}

}  // namespace
}  // namespace ostrel::testing
