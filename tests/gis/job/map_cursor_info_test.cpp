// The identification under the map cursor over a real map set with an
// attribute database: street names joined in the full-screen layout and
// alternating with the data strip, a named place found after a street put
// first, the same point not searched twice, objects outside their zoom
// range passed over, the object slots of the selection, and a waypoint's
// or a job feature's name in place of "Cursor".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "frame/settings/settings_store.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_state.h"
#include "mapdb/config/map/layer_record.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/display.h"
#include "tests/mapview/map_set_fixture.h"
#include "tests/mapview/topo_fixture.h"
#include "tests/support/address_table_writer.h"
#include "tests/support/attribute_db_writer.h"
#include "tests/support/layer_writer.h"
#include "tests/support/map_set_writer.h"
#include "tests/support/plain_table_writer.h"

namespace ostrel {
namespace {

using testing::IdTail;
using testing::IntPoint;
using testing::LayerFiles;
using testing::LayerHeaderSpec;
using testing::LayerWriter;
using testing::LineSpec;

// Layer integers: 1/65536 degree from (10, -48); 16 of them make a pixel of
// the view the tests set (4096 pixels per degree), so integer 16 p lies at
// pixel p.
constexpr double kUnit = 1.0 / 65536;
constexpr int32_t P = 16;
constexpr uint16_t kStreetLayer = 100, kPlaceLayer = 102, kFoodLayer = 101;

// A layer integer n stands for n / 65536 degree from the offset, so the extent of 65536 covers one
// degree each way. Vertical values are negated latitudes and grow southwards: pixel row 100 is
// integer 1600, which is -48 + 1600 / 65536, or about 47.9756 north.
LayerHeaderSpec Header(uint8_t type, uint16_t id) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.scaleX = h.scaleY = kUnit;
  h.offsetX = 10.0f;
  h.offsetY = -48.0f;
  h.extent = {0, 0, 65536, 65536};
  h.depth = 2;
  return h;
}

// Takes the ends in view pixels and scales them to layer integers, so (50, 100) becomes (800,
// 1600). The tail links the line to its name record in the attribute database.
LineSpec Street(IntPoint a, IntPoint b, IdTail tail) {
  LineSpec line;
  line.points = {{a.x * P, a.y * P}, {b.x * P, b.y * P}};
  line.code = 1;
  line.tail = tail;
  return line;
}

class IdentifyTest : public MapSetFixture {
 protected:
  // The canvas, settings, view records and waypoint store are global and may hold what an earlier
  // test left, so they are reset before the map set is opened. The cursor information is reset
  // last, so that the first search of a test is not taken for a repeat of an earlier one.
  IdentifyTest() {
    ResetSettingsToFactory();
    GetMapCanvas().Destroy();
    GetMapCanvas().Create(&display_);
    InitDrawingState();
    BuildColorMap();
    ResetMapViewRecords();
    WaypointStore::Validate(2);
    ResetWaypointOverlay();
    Open();
    ResetMapCursorInfo();
  }
  // This body runs before the members are destroyed, so the canvas lets go of display_ while the
  // display still exists.
  ~IdentifyTest() override {
    WaypointStore::Validate(2);
    ResetWaypointOverlay();
    ResetMapViewRecords();
    ResetDrawingLayers();
    GetMapCanvas().Destroy();
    ResetSettingsToFactory();
  }

  // Streets MAIN ST (y 100, x 50..300), ELM ST (x 200, y 50..300) and OAK
  // AVE (y 200, x 60..150, only at zoom levels 1..3); the place CITY HALL at
  // (120, 100) on MAIN ST; a styled point DINER at (330, 330).
  void Open() {
    // Builds the attribute database, then the layers that refer to its records, then the
    // configuration, and mounts and opens the result. It is a void method apart from the
    // constructor because the ASSERT macros return from the function they stand in, which a
    // constructor does not allow.
    testing::AttributeDbWriter db("town");
    testing::NameIndexWriter& poi = db.AddPoiTable();
    testing::PlainTableWriter& streets = db.AddPlainTable({{'l', 4, 4}, {'l', 4, 4}});
    testing::AddressTableWriter& zip = db.AddZipPosition(false);
    const uint32_t city = zip.AddAddress(62701, zip.AddName("Springfield"));
    db.AddMarinePosition().AddField("Range", 0xA400);
    db.UseZip(1, 0);
    db.UseMarine(1, 1);
    db.UseHouseNumbers(1, 1);

    // Plain records in name order: CITY HALL 1, ELM ST 2, MAIN ST 3, OAK AVE 4.
    const uint8_t file = uint8_t(streets.File(0));
    LayerWriter streetLayer(Header(13, kStreetLayer));
    streetLayer.AddLine(Street({50, 100}, {300, 100}, IdTail::Long(file, 3)));
    streetLayer.AddLine(Street({200, 50}, {200, 300}, IdTail::Long(file, 2)));
    // The extension tail carries the file number in the top byte and record 4 (OAK AVE) below it,
    // followed by the first and last zoom level, 1 and 3.
    streetLayer.AddLine(Street({60, 200}, {150, 200}, IdTail::Extension(3, uint32_t(file) << 24 | 4, 1, 3)));
    LayerWriter placeLayer(Header(11, kPlaceLayer));
    placeLayer.AddPoint({120 * P, 100 * P}, 1, 1, IdTail::Long(file, 1));
    LayerWriter foodLayer(Header(16, kFoodLayer));
    const uint32_t poiFile = uint32_t(poi.File(2)) << 24;
    const int diner = foodLayer.AddValuedPoint({330 * P, 330 * P}, 1, 1, 4, poiFile | 1);
    const LayerFiles streetFiles = streetLayer.Build(), placeFiles = placeLayer.Build(),
                     foodFiles = foodLayer.Build();
    // The name index refers to DINER by the node and slot that the point has in the food layer, so
    // the position is taken from the layer before the name is added.
    const testing::PlacedObject dinerPlace = foodLayer.Place(diner);
    const int range = poi.AddRange(1);
    poi.AddCategory(range, 1, "Food");
    poi.AddName(range, 0, "DINER", dinerPlace.node, dinerPlace.slot);
    // Each record gets the same two 32-bit values, the city and a house number range, to match the
    // two columns declared for the table.
    const std::vector<std::string> fields = {testing::PlainTableWriter::U32(city),
                                           testing::PlainTableWriter::U32(testing::AddressTableWriter::ShortRange(0, 100, 98))};
    // The order of this list fixes the record numbers, so it must agree with the tails above: OAK
    // AVE comes fourth and its line refers to record 4. The tab parts the name from its street
    // type and is shown as a blank, as in "MAIN ST".
    for (const char* name : {"CITY HALL", "ELM\tST", "MAIN\tST", "OAK\tAVE"}) streets.AddRecord(name, 0, 0, 0, fields);
    db.AddGroup("STREETS 1 0 ( 0 )", {{"_TYPES", "3 ST AVE RD"}, {"_PREFIXES", "2 N S"}, {"_ADDRESS_INFO", "1"}});
    db.Finish();

    testing::MapSetWriter set;
    testing::IniWriter& base = set.File("lay_info.ini");
    base.Section("MAP_INFO").Key("MAP_NAME", "Town").Key("VERSION", "1.0");
    base.Section("TRANSFORMCOORD").Key("METRICINFO", "1000000");
    base.Key("TRANSFORM", "2 0 0 10 -48 383 383 11 -47").Key("INITIAL_CENTER", "10 11 -48 -47");
    base.Section("LIMITRECTANGLE").Key("BOUNDRECT", "10 11 -48 -47");
    base.Section("LAYERS").Key("NUMBER", 2);
    base.Key("0", testing::LayerLine("Streets", "streets", 1)).Key("1", testing::LayerLine("Places", "places", 1));
    db.WriteLayersKeys(base);
    base.Section("POI").Key("POI_CONFIG", "poi.ini");
    db.WriteTableSections(base);
    set.File("poi.ini").Section("LAYERS").Key("NUMBER", 1).Key("0", testing::LayerLine("Food", "food", 0));
    set.Plain("streets.lay", streetFiles.lay).Plain("streets.clt", streetFiles.clt);
    set.Plain("places.lay", placeFiles.lay).Plain("places.clt", placeFiles.clt);
    set.Plain("food.lay", foodFiles.lay).Plain("food.clt", foodFiles.clt);
    for (const auto& [name, bytes] : db.Files()) set.Plain(name, bytes);
    Mount(set);
    ASSERT_EQ(OpenSet(), 1);
    ASSERT_NE(Set().AttributeDb, nullptr);
    // Switches each layer on, both as configured and as currently in force, so that what a test
    // finds depends on position and zoom range alone.
    for (uint16_t i = 0; i < Set().LayerCount; ++i) Layer(i).ConfiguredEnabled = Layer(i).Enabled = 1;
    // Pixel p of the view is layer integer 16 p.
    Set().Transform->SetScaleAndCentre(191, 191, 10 + 191.0 / 4096, -48 + 191.0 / 4096, 4096, 0);
    // Index 5 lies outside OAK AVE's range of 1 to 3, so that street stays hidden unless a test
    // selects another scale.
    Set().Scales.SetCurrentIndex(5);
  }

  // Cursor mode with the cursor view at a map image point.
  static void CursorAt(int32_t x, int32_t y) {
    SetMapCursorMode(true);
    MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
    cursor.X = x;
    cursor.Y = y;
  }
  static std::string Shown() { return GetMapCursorInfo().shown; }
  static std::string Line(int i) { return GetMapCursorInfoLines().lines[i]; }

  gui::GuiDisplay display_;
};

TEST_F(IdentifyTest, TwoStreetNamesAreJoinedFullScreenAndAlternateWithTheDataStrip) {
  WriteSetting(setting::MapDataStripShown, 0);
  // The streets cross here: MAIN ST runs along row 100 from 50 to 300, and ELM ST runs down column
  // 200 from 50 to 300.
  CursorAt(200, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 2);
  // Either street may be found first, so the test accepts both orders and then holds the shown
  // text to the order it got.
  const std::string one = Line(0), two = Line(1);
  EXPECT_NE(one, two);
  EXPECT_TRUE((one == "MAIN ST" && two == "ELM ST") || (one == "ELM ST" && two == "MAIN ST")) << one << "|" << two;
  EXPECT_EQ(Shown(), one + " / " + two);

  // With the data strip (the map held in cursor mode) one name is shown:
  // line 1, or line 2 when line 1 is already on show.
  WriteSetting(setting::MapDataStripShown, 1);
  GetMapViewRecord(kPositionViewRecord).FollowState = kViewHeld;
  // Without the reset the cursor would still be at the point already searched, and the joined text
  // would still be on show.
  ResetMapCursorInfo();
  IdentifyUnderCursor(0);
  EXPECT_EQ(Shown(), one);
  ResetMapCursorInfo();
  // Only MAIN ST passes through (100, 100), which puts its name on show before the cursor moves to
  // the crossing.
  CursorAt(100, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(Shown(), "MAIN ST");
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  // There is no reset before this move, on purpose: the choice between the two lines depends on
  // MAIN ST still being shown. The result is ELM ST whichever line it landed in.
  CursorAt(200, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 2);
  EXPECT_EQ(Shown(), "ELM ST") << "the name not on show yet";
}

TEST_F(IdentifyTest, APlaceFoundAfterAStreetGoesFirst) {
  WriteSetting(setting::MapDataStripShown, 0);
  // CITY HALL stands on MAIN ST, since row 100 is the street's row and column 120 lies between 50
  // and 300, so one search finds both.
  CursorAt(120, 100);
  IdentifyUnderCursor(0);
  EXPECT_EQ(Line(0), "CITY HALL");
  EXPECT_EQ(Line(1), "MAIN ST");
  EXPECT_EQ(Shown(), "CITY HALL / MAIN ST");
  CursorSelection s = GetMapCursorInfo().selection;
  EXPECT_EQ(s.selected, 1);
  EXPECT_EQ(s.type, kObjectPoint);
  // The selection reports degrees with north positive, unlike the negated latitude of the map:
  // column 120 gives about 10.0293 and row 100 about 47.9756.
  EXPECT_NEAR(s.position.Longitude, 10 + 120.0 / 4096, 1e-9);
  EXPECT_NEAR(s.position.Latitude, 48 - 100.0 / 4096, 1e-9);
  GeoPoint selected;
  EXPECT_EQ(GetSelectedObjectPosition(selected), 1);
  // The object list of the selection holds both, each once.
  const MapSelection& slots = GetMapSelection();
  EXPECT_EQ(CountMapSelections(), 2);
  EXPECT_EQ(slots.objects[0].layer >= 0, true);
  EXPECT_NE(std::string(slots.objects[0].name), std::string(slots.objects[1].name));
}

TEST_F(IdentifyTest, TheSamePointIsNotSearchedTwice) {
  CursorAt(200, 100);
  uint8_t found = 1;
  EXPECT_EQ(FindObjectNamesAt(200, 100, 2, 0, found), 2);
  // A repeat returns -1, which callers can tell from 0, the answer when a search ran and found
  // nothing.
  EXPECT_EQ(FindObjectNamesAt(200, 100, 2, 0, found), -1);
  // The list search still runs at this point although the name search has just been there, so each
  // of the two remembers its own last point.
  EXPECT_EQ(ListObjectsAt(200, 100, 5, 0), 2);
  EXPECT_EQ(ListObjectsAt(200, 100, 5, 0), -1);
  // This is the lower end of ELM ST, 200 rows away from MAIN ST, so a single name is left.
  EXPECT_EQ(FindObjectNamesAt(200, 300, 2, 0, found), 1) << "another point is searched";
  EXPECT_EQ(Line(0), "ELM ST");
}

TEST_F(IdentifyTest, ObjectsOutsideTheirZoomRangeAreIgnored) {
  uint8_t found = 1;
  Set().Scales.SetCurrentIndex(2);
  EXPECT_EQ(FindObjectNamesAt(100, 200, 1, 0, found), 1);
  EXPECT_EQ(Line(0), "OAK AVE");
  Set().Scales.SetCurrentIndex(5);
  // Set to 1 again so that the 0 checked below must have been written by the call.
  found = 1;
  // One pixel beside the earlier point, because the same point would be answered with -1 without a
  // search. OAK AVE still runs through it, so only the zoom range can hide it.
  EXPECT_EQ(FindObjectNamesAt(101, 200, 1, 0, found), 0);
  EXPECT_EQ(found, 0) << "nothing named and no cover";
}

TEST_F(IdentifyTest, NothingUnderTheCursorShowsCursorAndAWaypointShowsItsName) {
  WriteSetting(setting::MapDataStripShown, 0);
  CursorAt(30, 350);
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 0);
  EXPECT_EQ(Shown(), "Cursor");

  WaypointRecord w{};
  // The stored name is padded with blanks to eight characters, and the shown text comes without
  // them.
  std::memcpy(w.name, "CAMP    ", 8);
  w.status = 1;
  // Waypoints are stored in radians, so the degrees of pixel (30, 350) are multiplied by pi / 180.
  // Latitude is positive to the north here.
  w.longitude = (10 + 30.0 / 4096) * 0.017453292519943295;
  w.latitude = (48 - 350.0 / 4096) * 0.017453292519943295;
  ASSERT_EQ(WaypointStore::Put(w, 3), 1);
  // The index must name the same slot, 3, that the record was stored in.
  ASSERT_TRUE(WaypointNameIndex::Insert("CAMP", 3));
  ResetWaypointOverlay();
  DrawWaypointOverlay(0);
  // The cursor has not moved since the search that found nothing, yet this call with 1 picks up
  // the new waypoint.
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  EXPECT_EQ(Shown(), "CAMP");
}

TEST_F(IdentifyTest, AJobFeatureUnderTheCursorShowsItsTypesName) {
  WriteSetting(setting::MapDataStripShown, 0);
  ResetJobState();
  auto type = std::make_unique<FeatureTypeRecord>();
  type->SetName("Fence");
  type->geometryKind = kFeatureLine;
  ASSERT_GE(GetJobDocument().featureTypes.Append(std::move(type)), 0);
  ResetFeatureVisibility(1);
  // Map image x 80..110 on row 300, in vertex units.
  auto line = std::make_unique<LineGeometryRecord>();
  // A vertex unit is 0.00001 degree, and y is the negated latitude. Columns 80 and 110 become x
  // 1001953 and 1002686, and row 300 becomes y -4792676.
  for (int x : {80, 110}) {
    ASSERT_TRUE(line->AppendVertex(int32_t(std::lround((10 + x / 4096.0) / 0.00001)),
                                   int32_t(std::lround(-(48 - 300 / 4096.0) / 0.00001))));
  }
  FeatureEntry entry;
  entry.geometry = std::move(line);
  ASSERT_GE(GetJobDocument().entries.Append(std::move(entry)), 0);
  // The entry went straight into the document, so the change count is raised by hand to mark the
  // model as altered.
  ++GetJobState().changeCount;

  CursorAt(95, 300);
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  EXPECT_EQ(Shown(), "Fence");
  EXPECT_EQ(GetJobState().pickedFeatureIndex, 0);
  // Twenty rows below the line is too far to pick it, and the search must also clear the feature
  // picked before.
  CursorAt(95, 320);
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetJobState().pickedFeature, nullptr);
  EXPECT_EQ(GetMapCursorInfoLines().count, 0) << "nothing found off the line";
  ResetJobState();
  FreeFeatureVisibility();
}

// Nothing named under the cursor but elevation data: "Elevation" and the
// formatted elevation.
class CursorElevationTest : public testing::TopoTest {
 protected:
  CursorElevationTest() {
    ResetSettingsToFactory();
    ResetMapViewRecords();
    WaypointStore::Validate(2);
    ResetWaypointOverlay();
    const std::string file = testing::TileFile(2, 2, [](int c, int r) -> std::optional<testing::ElevationTile> {
      // A sloping plane, 300 plus the column plus the row, makes the expected elevation at any
      // sample easy to work out.
      return testing::PlaneTile(c, r, [](int x, int y) { return 300 + x + y; });
    });
    EXPECT_TRUE(Mount(testing::OneScaleIni().Text(), {{"t.blx", file}}));
    set_.Transform = new MapTransform();
    // Puts sample (250, 260) at pixel (191, 191), with two pixels to a sample spacing. The
    // latitude is negated as the map's vertical axis requires.
    set_.Transform->SetScaleAndCentre(191, 191, testing::SampleLongitude(250), -testing::SampleLatitude(260),
                                      2.0 / testing::kSpacing, 0);
    set_.ElevationLayer = new TopoLayer(set_.Transform, nullptr);
    set_.ElevationLayer->SelectScale(5);
    WriteSetting(setting::ShowTopoLines, 0);  // the layer is shown; no contour is drawn
    set_.ElevationLayer->DrawContours(kMapImageRect);
    SetCurrentMapSet(&set_);
    CurrentElevationLayer() = set_.ElevationLayer;
    ResetMapCursorInfo();
  }
  // The global pointers refer to set_ and its layer, so they are cleared here, before the member
  // itself is destroyed.
  ~CursorElevationTest() override {
    CurrentElevationLayer() = nullptr;
    SetCurrentMapSet(nullptr);
    ResetMapViewRecords();
    ResetSettingsToFactory();
  }
  MapSet set_;
};

TEST_F(CursorElevationTest, NothingButElevationDataGivesTheElevationText) {
  ASSERT_EQ(IsTopoLayerShown(), 1);
  float metres = 0;
  ASSERT_EQ(GetElevationAtScreenPoint(191, 191, metres), 1);
  // The plane gives 810 at sample (250, 260). The tolerance of 2 allows for being one sample off
  // in both directions.
  EXPECT_NEAR(metres, 300 + 250 + 260, 2.0);
  char value[32] = {};
  // The expected text comes from the same formatter, so the test does not depend on the unit or
  // number format in force.
  FormatElevation(metres, value);
  WriteSetting(setting::MapDataStripShown, 0);
  SetMapCursorMode(true);
  GetMapViewRecord(kCursorViewRecord).X = 191;
  GetMapViewRecord(kCursorViewRecord).Y = 191;
  IdentifyUnderCursor(0);
  EXPECT_EQ(GetMapCursorInfoLines().count, 1);
  EXPECT_EQ(std::string(GetMapCursorInfoLines().lines[0]), std::string("Elevation ") + value);
  EXPECT_EQ(std::string(GetMapCursorInfo().shown), std::string("Elevation ") + value);
  // Outside cursor mode no elevation is offered.
  SetMapCursorMode(false);
  ResetMapCursorInfo();
  IdentifyUnderCursor(1);
  EXPECT_EQ(GetMapCursorInfoLines().count, 0);
}

}  // namespace
}  // namespace ostrel
