// The demonstration map set (desktop/demo/demo_map_writer) on a device
// root, opened by the program's own start-up and map-set code: every part
// of it is usable, its searches land where the town's description says,
// its elevation follows the writer's height function, its rendering shows
// the town's colours, and its street names stand apart in Japanese as in
// English and show whole on the map page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "desktop/demo/demo_map_writer.h"
#include "frame/language/ui_language.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapdb/search/address_location.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/record_search.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/render/icon_placement.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/street_labeler.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_redraw.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_set_open.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gdi/bitmap16.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/text/text_codec.h"
#include "platform/host/png_file.h"
#include "tests/build_paths.h"
#include "tests/mapview/render_fixture.h"
#include "tests/support/written_name.h"
#include "tests/support/foreign_program.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using demo::DemoLonLat;
using demo::DemoMapFiles;
using demo::DemoMapWriter;
using demo::DemoPosition;
using demo::DemoTown;

using testing::kEarthRadius;
using testing::Radians;
using testing::WrittenName;

// The distance in metres of two nearby map points.
double Metres(MapUnitPoint a, MapUnitPoint b) {
  const double lat = Radians(-(a.y + b.y) / 2);
  const double dx = Radians(a.x - b.x) * std::cos(lat) * kEarthRadius, dy = Radians(a.y - b.y) * kEarthRadius;
  return std::hypot(dx, dy);
}

MapUnitPoint MapOf(DemoPosition p) {
  const DemoLonLat g = demo::DemoToLonLat(p);
  return {g.longitude, -g.latitude};
}

class DemoMapSetTest : public RenderFixture {
 protected:
  static void SetUpTestSuite() {
    writer_ = new DemoMapWriter();
    files_ = new DemoMapFiles(writer_->Build());
  }
  static void TearDownTestSuite() {
    delete files_;
    delete writer_;
  }
  ~DemoMapSetTest() override { CloseIconSets(); }

  // The set installed as the demonstration root has it, opened as the
  // program opens it at start-up.
  void OpenDemo() {
    CloseMapContainers();
    root_.WriteFile("DaVadero/basemap.vkx", files_->baseMap);
    root_.WriteFile("DaVadero/detail00.imi", files_->detailMap);
    PrepareMapFiles();
    ASSERT_TRUE(LoadStartupMap());
    ASSERT_EQ(OpenSet(), 1);
    Set().ShowStartupView();
    ApplyZoomLevel();
  }
  static const DemoTown& Town() { return writer_->Town(); }

  AttributeTable& TableOf(uint16_t layerId) {
    AttributeTable* table = Set().AttributeDb->FindTableForLayer(layerId, false);
    EXPECT_NE(table, nullptr) << layerId;
    return *table;
  }

  // The table configuration (name table) that serves a table.
  uint32_t ConfigOf(const AttributeTable& table) {
    AttributeDatabase& db = *Set().AttributeDb;
    const uint32_t global = uint32_t(&table - db.Table(0));
    for (uint32_t k = 0; k < db.TableConfigs.size(); ++k) {
      if (db.TableConfigs[k].TableIndex == global) return k;
    }
    ADD_FAILURE() << "no configuration of table " << global;
    return 0;
  }

  static DemoMapWriter* writer_;
  static DemoMapFiles* files_;
};

DemoMapWriter* DemoMapSetTest::writer_ = nullptr;
DemoMapFiles* DemoMapSetTest::files_ = nullptr;

TEST_F(DemoMapSetTest, TheProgramAcceptsTheWholeSet) {
  OpenDemo();
  MapSet& set = Set();
  // Both containers and both icon sets.
  EXPECT_EQ(GetIconSet(kBaseIconSet)->Count(), 7);
  EXPECT_EQ(GetIconSet(kDetailIconSet)->Count(), 7);
  // Both configurations.
  ASSERT_EQ(set.GroupCount, 2);
  EXPECT_STREQ(set.Groups[0].Name, "Korva Region");
  EXPECT_STREQ(set.Groups[1].Name, "Korvenik");
  EXPECT_EQ(set.Groups[1].Loaded, 1) << "the detail map's box was read";
  EXPECT_EQ(set.Groups[1].Version, 1000 + demo::kDemoMapVersion * 10);
  // Every layer usable.
  ASSERT_EQ(set.LayerCount, 20);
  EXPECT_TRUE(set.Collection->IsReady());
  for (uint16_t i = 0; i < set.LayerCount; ++i) {
    MapLayer* layer = set.Collection->GetLayer(i);
    ASSERT_NE(layer, nullptr) << i;
    EXPECT_EQ(layer->LayerId(), set.Layers[i].LayerId);
  }
  // The attribute database with every table, and the names of the maps.
  ASSERT_NE(set.AttributeDb, nullptr);
  ASSERT_TRUE(set.AttributeDb->IsReady());
  EXPECT_EQ(set.AttributeDb->TableCount(), 10);
  for (uint32_t t = 0; t < set.AttributeDb->TableCount(); ++t) {
    const AttributeTable& table = *set.AttributeDb->Table(t);
    EXPECT_TRUE(table.Search != nullptr || table.RecordCount > 0) << t;
  }
  std::vector<std::string> tables;
  for (uint16_t t = 0; t < set.NameTableCount; ++t) tables.push_back(set.NameTables[t].Name);
  // The search groups where the Find By lists take them: the base map's
  // waterways, highways, cities, airports and parks at 2 to 6; the town's
  // streets, waterways and parks at its first, third and fourth.
  const std::vector<std::string> base = {"LAND", "BUILT_UP", "WATER", "ROADS", "CITIES", "AIRPORTS", "PARKS"};
  EXPECT_EQ(std::vector<std::string>(tables.begin(), tables.begin() + 7), base);
  EXPECT_EQ(set.CityGroup, 4);
  const uint16_t town = set.Groups[1].FirstNameTable;
  ASSERT_LT(town + 3, set.NameTableCount);
  EXPECT_EQ(set.NameTables[town].Name, "STREETS");
  EXPECT_EQ(set.NameTables[town + 2].Name, "WATER");
  EXPECT_EQ(set.NameTables[town + 3].Name, "PARKS");
  const NameTable& streets = set.NameTables[std::find(tables.begin(), tables.end(), "STREETS") - tables.begin()];
  ASSERT_NE(streets.WordLists, nullptr) << "the word lists";
  EXPECT_EQ(streets.WordLists->Words[0], (std::vector<std::string>{"N", "S", "E", "W"}));
  EXPECT_EQ(streets.WordLists->Words[2], (std::vector<std::string>{"St", "Ave", "Rd", "Ln"})) << "from types.lst";
  EXPECT_EQ(streets.AddressInfo, 1);
  EXPECT_NE(set.PoiIconsLoaded, 0);
  // The elevation scale.
  ASSERT_EQ(set.HasTopoLayer(), 1);
  EXPECT_EQ(set.ElevationLayer->Scales().Count, 1);
}

TEST_F(DemoMapSetTest, TwoBuildsAreTheSameAndTheSetIsSmall) {
  DemoMapWriter again;
  const DemoMapFiles second = again.Build();
  EXPECT_TRUE(second.baseMap == files_->baseMap);
  EXPECT_TRUE(second.detailMap == files_->detailMap);
  EXPECT_LT(files_->baseMap.size() + files_->detailMap.size(), 2u << 20);
}

TEST_F(DemoMapSetTest, APointOfInterestIsFoundInItsKindAndDistrictAndPlacedOnItsObject) {
  OpenDemo();
  AttributeTable& poi = TableOf(demo::kDemoPois);
  ASSERT_NE(poi.Search, nullptr);
  for (const char* wanted : {"Hotel Lipnik", "Riverside Grill", "ATM Dolmir", "Korvenik Station"}) {
    SCOPED_TRACE(wanted);
    const auto it = std::find_if(Town().pois.begin(), Town().pois.end(), [&](const auto& p) { return p.name == wanted; });
    ASSERT_NE(it, Town().pois.end());
    poi.ResetSearch();
    int status = 0;
    ASSERT_TRUE(poi.SearchByName(std::string(wanted).substr(0, 6), status, it->range - 1));
    SearchResult result;
    uint32_t index = 0;
    bool found = false;
    do {
      ASSERT_TRUE(poi.ReadCurrentResult(result, index, true, true));
      found = std::string(result.name) == wanted;
    } while (!found && poi.NextResult());
    ASSERT_TRUE(found);
    EXPECT_EQ(result.RangeNumber(), it->range);
    EXPECT_EQ(result.CategoryNumber(), it->category);
    RecordSearch& search = *poi.Search;
    CategoryRecord category;
    ASSERT_TRUE(search.ReadResultRecord(search.Ranges[size_t(it->range - 1)].categories[size_t(it->category - 1)],
                                        category));
    char district[CategoryRecord::kNameBytes];
    category.Name(district);
    EXPECT_EQ(district, it->district);

    poi.ResetSearch();
    std::vector<RecordObjectRef> refs;
    ASSERT_TRUE(poi.ReadEntry(index, result, &refs, false));
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0], (RecordObjectRef{demo::kDemoPois, it->object.node, it->object.slot}));
    MapUnitPoint centre{}, position{};
    ASSERT_TRUE(GetObjectPositionForRecord(*Set().AttributeDb, *Set().Collection, int32_t(refs[0].objectId),
                                           refs[0].subId, 0, ConfigOf(poi), -1, -1, centre, position));
    EXPECT_LT(Metres(position, MapOf(it->at)), 1.0);
  }
}

struct AddressCase {
  const char* street;  // as shown
  int segment;         // the street's segment, counted in the town's order
  const char* number;
  int side;            // 0 first, 1 second, 2 both
  double fraction;
};

TEST_F(DemoMapSetTest, AStreetAddressLandsOnItsSegmentAtTheFractionOfItsNumber) {
  OpenDemo();
  AttributeTable& streets = TableOf(demo::kDemoStreets);
  ASSERT_EQ(&streets, &TableOf(demo::kDemoMainRoads)) << "one street table";
  // The search finds the street by its typed name, prefix and type
  // included.
  int status = 0;
  ASSERT_TRUE(streets.SearchByName("n korvenik ave", status, -1));
  SearchResult result;
  uint32_t index = 0;
  ASSERT_TRUE(streets.ReadCurrentResult(result, index, true, true));
  EXPECT_STREQ(result.name, "N Korvenik Ave");
  streets.ResetSearch();

  const AddressCase cases[] = {
      {"N Korvenik Ave", 1, "26", 0, 4.0 / 18},  // even side 22..40
      {"N Korvenik Ave", 1, "33", 1, 12.0 / 18}, // odd side 21..39
      {"W Dolmir Rd", 3, "70", 0, 8.0 / 18},     // 62..80
      {"Sunce Ln", 7, "147", 1, 6.0 / 18},       // 141..159
      {"Lipa St", 5, "12C", 2, 2.0 / 5},         // 12A..12F on both sides
      {"Lipa St", 6, "3-5", 2, 4.0 / 7},         // 3-1..3-8
      {"Kesten St", 5, "8", 0, 6.0 / 16},        // 2..18
      {"Kesten St", 5, "15", 1, 14.0 / 20},      // 1..21
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(std::string(c.street) + " " + c.number);
    std::vector<const demo::DemoStreetSegment*> segments;
    for (const auto& s : Town().streets) {
      if (s.shown == c.street) segments.push_back(&s);
    }
    ASSERT_GT(segments.size(), size_t(c.segment));
    const demo::DemoStreetSegment& segment = *segments[size_t(c.segment)];
    std::vector<RecordObjectRef> refs;
    ASSERT_TRUE(streets.ReadEntry(segment.record - 1, result, &refs, true));
    EXPECT_STREQ(result.name, c.street);
    int side = -1;
    double t = -1;
    ASSERT_TRUE(streets.HouseNumberToFraction(c.number, side, t));
    EXPECT_EQ(side, c.side);
    EXPECT_NEAR(t, c.fraction, 1e-12);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0], (RecordObjectRef{segment.layer, segment.object.node, segment.object.slot}));
    MapUnitPoint at{};
    ASSERT_TRUE(GetPointAlongStreet(*Set().Collection, refs[0], at, t));
    const MapUnitPoint from = MapOf(segment.from), to = MapOf(segment.to);
    EXPECT_LT(Metres(at, {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)}), 1.0);
  }
  // A number the segment does not hold.
  ASSERT_TRUE(streets.ReadEntry(Town().streets[0].record - 1, result, nullptr, true));
  int side = -1;
  double t = -1;
  EXPECT_FALSE(streets.HouseNumberToFraction("21", side, t)) << "the first segment holds 2..20 and 1..19";
}

TEST_F(DemoMapSetTest, TheElevationAtTheTownCentreFollowsTheHeightFunction) {
  OpenDemo();
  TopoLayer& topo = *Set().ElevationLayer;
  for (const DemoPosition p : {DemoPosition{0, 0}, DemoPosition{-1200, 900}, DemoPosition{2000, -2600}}) {
    const DemoLonLat g = demo::DemoToLonLat(p);
    const double expected = demo::DemoHeight(g);
    Set().ZoomToIndex(4);
    CenterMapOn(g.longitude, g.latitude);
    ApplyZoomLevel();
    int32_t sample[2] = {};
    ASSERT_EQ(Set().Transform->ElevationAtScreenPoint(191, 191, sample), 1);
    double metres = 0;
    ASSERT_EQ(topo.ElevationAt(sample, metres), 1);
    // Samples lie about 90 m apart: bilinear interpolation of the smooth
    // surface and the whole-metre samples stay within 2 m.
    EXPECT_NEAR(metres, expected, 2.0) << p.east << " " << p.north;
    const double line[2] = {g.longitude, g.latitude};
    int16_t along = 0;
    EXPECT_EQ(topo.ElevationsAlongLine(line, 1, &along, 0), 1);
    EXPECT_NEAR(along, expected, 2.0);
  }
  // Heights of the valley and the hills.
  EXPECT_LT(demo::DemoHeight(demo::DemoToLonLat({0, demo::DemoRiverNorth(0)})), 160);
  EXPECT_GT(demo::DemoHeight(demo::DemoToLonLat({1500, 5000})), 400);
}

// The program's start-up map set is owned by a static and closed while the
// statics are destroyed at exit; its databases must still close cleanly
// then, whatever the order in which the statics were made (a fresh process
// makes the set's owner before the database engine's state).
TEST_F(DemoMapSetTest, AMapSetLeftOpenAtExitClosesItsDatabases) {
  if (const std::string why = testing::SelfExecMissingUnderEmulator(); !why.empty()) GTEST_SKIP() << why;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        root_.WriteFile("DaVadero/basemap.vkx", files_->baseMap);
        root_.WriteFile("DaVadero/detail00.imi", files_->detailMap);
        PrepareMapFiles();
        if (!LoadStartupMap() || CreateMapSet("lay_info.ini") == 0) std::exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Logical colours of the town's layers.
constexpr int kBlack = 3, kBlue = 4, kGreen = 5, kOrange = 9, kBuildingGrey = 1;

TEST_F(DemoMapSetTest, TheRenderedTownShowsItsColours) {
  OpenDemo();
  const MapTransform& t = *Set().Transform;
  auto at = [&](DemoPosition p) {
    const MapUnitPoint m = MapOf(p);
    return t.MapToScreen(m.x, m.y);
  };
  // Close in: level 5, about 2 km across, centred north-west of the centre.
  Set().ZoomToIndex(5);
  const DemoLonLat middle = demo::DemoToLonLat({-600, 600});
  CenterMapOn(middle.longitude, middle.latitude);
  ApplyZoomLevel();
  Render();
  // Main roads are cased: black, orange, black across N Korvenik Ave.
  const MapImagePoint road = at({0, 750});
  bool cased = false;
  for (int x = road.x - 3; x <= road.x + 1 && !cased; ++x)
    cased = Is(x, road.y, kBlack) && Is(x + 1, road.y, kOrange) && Is(x + 2, road.y, kBlack);
  EXPECT_TRUE(cased) << "at " << road.x << " " << road.y;
  // Lipnik Park is filled.
  const MapImagePoint parkLow = at({-1460, 940}), parkHigh = at({-940, 1460});
  const int parkArea = (parkLow.x - parkHigh.x) * (parkLow.y - parkHigh.y);
  EXPECT_GT(Count(kGreen, parkLow.x, parkHigh.y, parkHigh.x, parkLow.y), std::abs(parkArea) * 3 / 4);
  // Buildings, and contour lines (green) outside the park.
  EXPECT_GT(Count(kBuildingGrey, 0, 0, 383, 383), 5000);
  EXPECT_GT(Count(kGreen, 0, 0, 383, 383) - Count(kGreen, parkLow.x, parkHigh.y, parkHigh.x, parkLow.y), 100);

  // The river and the lake south of the centre.
  const DemoLonLat south = demo::DemoToLonLat({2200, -2000});
  CenterMapOn(south.longitude, south.latitude);
  ApplyZoomLevel();
  Render();
  EXPECT_GT(Count(kBlue, 0, 0, 383, 383), 3000);
  const MapImagePoint lake = at({2700, -2250});
  EXPECT_TRUE(Is(lake.x, lake.y, kBlue));

  // Zoomed out the detail map gives way to the base map and the outline of
  // its box.
  Set().ZoomToIndex(10);
  CenterMapOn(demo::kDemoCentreLongitude, demo::kDemoCentreLatitude);
  ApplyZoomLevel();
  Render();
  EXPECT_EQ(Count(kBuildingGrey, 0, 0, 383, 383), 0);
  // Its north and south edges, east of the road that runs north through
  // the town, and nothing black just inside them.
  const MapImagePoint north = t.MapToScreen(16.03, -45.0625), southEdge = t.MapToScreen(16.03, -44.9375);
  for (int y : {north.y, southEdge.y}) {
    int black = 0;
    for (int dy = -1; dy <= 1; ++dy) black += Is(north.x, y + dy, kBlack) ? 1 : 0;
    EXPECT_GT(black, 0) << "the box outline at row " << y;
  }
}

// A street name as the labeler writes it along its segment: the segment's
// extent along the writing, the font's height across, the text's middle on
// the segment.
ImageRect StreetNameBox(const LabelSegment& s, int32_t charHeight) {
  ImageRect box{std::min(s.X1, s.X2), std::min(s.Y1, s.Y2), std::max(s.X1, s.X2), std::max(s.Y1, s.Y2)};
  const int32_t above = (charHeight + 1) / 2, below = charHeight - 1 - above;
  if (std::abs(s.X2 - s.X1) >= std::abs(s.Y2 - s.Y1)) {
    box.Top -= above;
    box.Bottom += below;
  } else {
    box.Left -= above;
    box.Right += below;
  }
  return box;
}

bool Touch(const ImageRect& a, const ImageRect& b) {
  return a.Left <= b.Right + 1 && b.Left <= a.Right + 1 && a.Top <= b.Bottom + 1 && b.Top <= a.Bottom + 1;
}

bool Overlap(const ImageRect& a, const ImageRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// At the level where the town's streets are named (0.20 mi) the Japanese map
// fonts write the streets' Latin names a few pixels narrower than the Latin
// fonts do. The names must still stand apart (no two street names' boxes
// touch, none repeated in a row along its street) and come no more often
// than in English, each street keeping its name.
TEST_F(DemoMapSetTest, StreetNamesStandApartInJapaneseAsInEnglish) {
  std::set<std::string> streetNames;
  for (const demo::DemoStreetSegment& s : Town().streets) streetNames.insert(s.shown);
  const int languages[] = {kLanguageEnglish, kLanguageJapanese};
  std::map<std::string, int> placements[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(languages[i]);
    // The map engine as the program starts it in the language.
    WriteSetting(setting::UiLanguage, int32_t(languages[i]));
    InitMapEngine();
    OpenDemo();
    Set().ZoomToIndex(5);
    CenterMapOn(demo::kDemoCentreLongitude, demo::kDemoCentreLatitude);
    ApplyZoomLevel();
    Render();
    const StreetLabeler& streets = GetStreetLabeler();
    std::vector<std::pair<std::string, ImageRect>> boxes;
    for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
      const StreetName& name = streets.Name(k);
      if (streetNames.count(name.Text) == 0) continue;
      for (uint32_t j = 0; j < name.SegmentCount; ++j) {
        boxes.emplace_back(name.Text, StreetNameBox(name.Segments[j], streets.CharHeight()));
        ++placements[i][name.Text];
      }
    }
    for (size_t a = 0; a < boxes.size(); ++a) {
      for (size_t b = a + 1; b < boxes.size(); ++b) {
        const ImageRect &p = boxes[a].second, &q = boxes[b].second;
        EXPECT_FALSE(Touch(p, q)) << boxes[a].first << " (" << p.Left << "," << p.Top << ")-(" << p.Right << ","
                                  << p.Bottom << ") and " << boxes[b].first << " (" << q.Left << "," << q.Top
                                  << ")-(" << q.Right << "," << q.Bottom << ")";
      }
    }
  }
  WriteSetting(setting::UiLanguage, int32_t(kLanguageEnglish));
  InitMapEngine();
  ASSERT_GE(placements[0]["Sunce Ln"], 1) << "the streets are named at this level";
  for (const auto& [name, english] : placements[0]) {
    EXPECT_GE(placements[1][name], 1) << name;
    EXPECT_LE(placements[1][name], english) << name;
  }
}

// The map page (with its data strip) following the position at the town
// centre, at a level, in a language: the map rendered around the position
// and the window recentred on it, which shows columns 72..311 and rows
// 60..319 of the map image. The street-name labeler starts as a program
// starts with it, or with its tie toggle turned once (two names crossing at
// their middles, shown alike, settled): where two streets cross, both
// written whole, the placement rules keep one of the two by that toggle, so
// each view is rendered with the toggle standing either way.
class DemoMapPageTest : public DemoMapSetTest {
 protected:
  static constexpr SurfaceRect kPage{72, 311, 60, 319};

  void SetUp() override {
    DemoMapSetTest::SetUp();
    WriteSetting(setting::MapDataStripShown, 1);
  }
  void TearDown() override {
    ResetDrawingLayers();
    ResetMapViewRecords();
    WriteSetting(setting::UiLanguage, int32_t(kLanguageEnglish));
    InitMapEngine();
    DemoMapSetTest::TearDown();
  }

  void OpenIn(int language, uint8_t level) {
    WriteSetting(setting::UiLanguage, int32_t(language));
    InitMapEngine();
    OpenDemo();
    Set().ZoomToIndex(level);
  }

  void ShowPageAtTheCentre(bool turned) {
    ResetDrawingLayers();
    ResetMapViewRecords();
    MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
    position.Longitude = demo::kDemoCentreLongitude;
    position.Latitude = demo::kDemoCentreLatitude;
    CenterMapOn(demo::kDemoCentreLongitude, demo::kDemoCentreLatitude);
    ApplyZoomLevel();
    CreateMapScreenLayers();
    StreetLabeler& streets = GetStreetLabeler();
    streets = StreetLabeler();
    if (turned) {
      streets.SetMetrics();
      ASSERT_EQ(streets.AddSegment({0, 100}, {200, 100}, "Across"), 1);
      ASSERT_EQ(streets.AddSegment({100, 0}, {100, 200}, "Upward"), 1);
      streets.Place(GetLabelManager());
      ASSERT_EQ(streets.NamesUsed(), 1u) << "one of the two crossing names gave way";
      streets.Reset();
    }
    RenderMapImage(0);
    RecentreMapImage();
    SurfaceRect window;
    GetMapWindowRect(window);
    ASSERT_EQ(window, kPage);
  }
};

// Street names are placed over the whole image, a name to a block at most,
// centred on the piece of the block that the map offers for it
// (docs/demo_map_set.md); where the placement leaves a choice, the names
// the page shows whole must win over scraps cut by its edge, so that a
// street with room for its name on the page shows it whole at least once,
// in English as in Japanese (whose map fonts write the names a few pixels
// narrower). At 450 ft the page shows the first block of each main road
// from the centre, its name in the block's middle (the cross streets 300 m
// out lie on the page's edge or past it). At 0.20 mi Breza, Lipa and Bor St
// and Kamen and Sunce Ln have room; the other streets' names are more than
// twice as long as their blocks' pieces, the most a piece carries. At
// 1.20 mi the motorway has room on either side of Korvenik Ave; the main
// roads' blocks are too short for their names, and their last segments,
// which begin 2.4 km out, carry them in their middles, across the page's
// edge or past it (E Dolmir Rd's name would end inside the page only on a
// piece centred within two pixels of one spot). The names are written in
// the map's label font.
TEST_F(DemoMapPageTest, EveryStreetWithRoomOnTheMapPageShowsItsNameWhole) {
  struct Case {
    int language;
    uint8_t level;
    std::vector<std::string> streets;
  };
  const std::vector<std::string> mainRoads = {"N Korvenik Ave", "S Korvenik Ave", "W Dolmir Rd", "E Dolmir Rd"};
  const std::vector<std::string> town = {"Breza St", "Lipa St", "Bor St", "Kamen Ln", "Sunce Ln"};
  const Case cases[] = {
      {kLanguageEnglish, 4, mainRoads},          {kLanguageJapanese, 4, mainRoads},
      {kLanguageEnglish, 5, town},               {kLanguageJapanese, 5, town},
      {kLanguageEnglish, 7, {"Korva Motorway"}}, {kLanguageJapanese, 7, {"Korva Motorway"}},
  };
  for (const Case& c : cases) {
    OpenIn(c.language, c.level);
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "language " << c.language << ", level " << int(c.level)
                                        << (turned ? ", toggle turned" : ", toggle as at start"));
      ShowPageAtTheCentre(turned);
      const std::vector<uint32_t> image = mapimage::MapImageRgb();
      for (const std::string& street : c.streets) {
        EXPECT_GE(WrittenName(street, MapLabelTextFont()).WholeIn(image, kPage), 1) << street;
      }
    }
  }
}

// The labeler knows nothing of the points of interest's icons (16 pixels
// square about their points, drawn before the names): the map keeps its
// names off them by the pieces it offers (docs/demo_map_set.md). At the
// levels where both show, no name the labeler writes on the map image (its
// characters' cells along its segment, their halo a pixel further) covers
// an icon.
TEST_F(DemoMapPageTest, NoStreetNameRunsOverAPointOfInterestsIcon) {
  std::set<std::string> streetNames;
  for (const demo::DemoStreetSegment& s : Town().streets) streetNames.insert(s.shown);
  for (const int language : {kLanguageEnglish, kLanguageJapanese}) {
    for (const uint8_t level : {4, 5}) {
      OpenIn(language, level);
      for (const bool turned : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "language " << language << ", level " << int(level)
                                          << (turned ? ", toggle turned" : ", toggle as at start"));
        ShowPageAtTheCentre(turned);
        const MapTransform& t = *Set().Transform;
        const StreetLabeler& streets = GetStreetLabeler();
        int written = 0;
        for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
          const StreetName& name = streets.Name(k);
          if (streetNames.count(name.Text) == 0) continue;
          for (uint32_t j = 0; j < name.SegmentCount; ++j) {
            const LabelSegment& segment = name.Segments[j];
            ImageRect box = StreetNameBox(segment, streets.CharHeight());
            // The halo: right and down, right and up for rotated text.
            ++box.Right;
            if (std::abs(segment.X2 - segment.X1) >= std::abs(segment.Y2 - segment.Y1)) {
              ++box.Bottom;
            } else {
              --box.Top;
            }
            ++written;
            for (const demo::DemoPoi& poi : Town().pois) {
              const MapUnitPoint m = MapOf(poi.at);
              const MapImagePoint p = t.MapToScreen(m.x, m.y);
              const ImageRect icon{p.x - 9, p.y - 8, p.x + 7, p.y + 7};
              EXPECT_FALSE(Overlap(box, icon))
                  << name.Text << " (" << box.Left << "," << box.Top << ")-(" << box.Right << "," << box.Bottom
                  << ") over " << poi.name << " at " << p.x << "," << p.y;
            }
          }
        }
        EXPECT_GT(written, 3) << "names are written at this level";
      }
    }
  }
}

// What the map put on its image at the last render: the boxes of the placed
// labels, the street names and contour values along their segments and the
// kept icons (edges included).
std::vector<ImageRect> MapLabelBoxes() {
  std::vector<ImageRect> taken;
  const LabelManager& labels = GetLabelManager();
  for (const LabelGroup* group : {&labels.Upper(), &labels.Lower()}) {
    for (const LabelRecord& r : *group) {
      const int32_t left = r.CentreX - r.BoxWidth / 2, top = r.CentreY - r.BoxHeight / 2;
      taken.push_back({left, top, left + r.BoxWidth - 1, top + r.BoxHeight - 1});
    }
  }
  const StreetLabeler& streets = GetStreetLabeler();
  for (uint32_t k = 0; k < streets.NamesUsed(); ++k)
    for (uint32_t j = 0; j < streets.Name(k).SegmentCount; ++j)
      taken.push_back(StreetNameBox(streets.Name(k).Segments[j], streets.CharHeight()));
  const IconPlacer& icons = GetIconPlacer();
  for (size_t n = 0; n < icons.Count(); ++n) {
    const ImageRect& b = icons.Icon(n).box;
    if (icons.Icon(n).kept) taken.push_back({b.Left, b.Top, b.Right - 1, b.Bottom - 1});
  }
  return taken;
}

// The middle of a place's label or of a street's name as the last render
// placed it; (-1, -1) when it placed none.
MapImagePoint LabelMiddle(const std::string& text, bool street) {
  if (street) {
    const StreetLabeler& streets = GetStreetLabeler();
    for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
      const StreetName& name = streets.Name(k);
      if (name.Text == text && name.SegmentCount > 0)
        return {(name.Segments[0].X1 + name.Segments[0].X2) / 2, (name.Segments[0].Y1 + name.Segments[0].Y2) / 2};
    }
    return {-1, -1};
  }
  const LabelManager& labels = GetLabelManager();
  for (const LabelGroup* group : {&labels.Upper(), &labels.Lower()})
    for (const LabelRecord& r : *group)
      if (r.Text == text) return {r.CentreX, r.CentreY};
  return {-1, -1};
}

// A waypoint placed on a map label: where its name stands, above its symbol,
// the map writes a place's name (Korvenik at 4.00 mi) or a street's (Sunce
// Ln at 0.20 mi). The overlay is drawn after the map, and no name may lie
// over another, in English as in Japanese (whose map fonts differ):
// - drawn with the map (a new image): the map keeps room for the waypoint,
//   whose name stands where it always stood, and its own label moves aside
//   (the place's, about its point) or goes (a street's piece);
// - written while the map stands (drawn at once, without a new image): the
//   map's label stays, and the waypoint's name goes beside its symbol where
//   the map wrote nothing; where the map left no room about the symbol
//   (Sunce Ln at 0.20 mi, between contour values), the name is left out
//   until the next image.
// Either way a waypoint's name that is drawn is whole and meets no label,
// street name, contour value or icon of the map.
TEST_F(DemoMapPageTest, AWaypointsNameMeetsNoLabelOfTheMapUnderIt) {
  struct Case {
    uint8_t level;
    const char* label;
    bool street;
    bool newImage;
    bool leftOut;  // drawn at once where street names, contour values and icons leave no room
  };
  const Case cases[] = {{9, "Korvenik", false, true, false},
                        {9, "Korvenik", false, false, false},
                        {5, "Sunce Ln", true, true, false},
                        {5, "Sunce Ln", true, false, true}};
  WriteSetting(setting::ShowMapInfo, uint8_t{1});
  const SurfaceRect whole{0, 383, 0, 383};
  for (const int language : {kLanguageEnglish, kLanguageJapanese}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "language " << language << ", level " << int(c.level) << ", " << c.label
                                        << (c.newImage ? ", drawn with the map" : ", drawn at once"));
      OpenIn(language, c.level);
      WaypointStore::Validate(2);
      ResetWaypointOverlay();
      ShowPageAtTheCentre(false);
      const MapImagePoint middle = LabelMiddle(c.label, c.street);
      ASSERT_GE(middle.x, 0) << "the map wrote the label";
      // The waypoint whose name, above its symbol, lies on the label's
      // middle (drawn with the map), or on its lowest rows a little right
      // of its middle (drawn at once: its symbol below the label leaves
      // room beside it).
      const MapFont* font = DefaultMapTextFont();
      const MapImagePoint at = c.newImage ? MapImagePoint{middle.x, middle.y + kWaypointLabelRise - font->height / 2}
                                          : MapImagePoint{middle.x + 20, middle.y + kWaypointLabelRise + 2};
      const GeoPoint geo = ScreenToGeo(at.x, at.y);
      WaypointRecord record{};
      std::memcpy(record.name, "VADRS001", 8);
      record.status = kWaypointInUse;
      record.longitude = geo.Longitude * testing::kDeg;
      record.latitude = geo.Latitude * testing::kDeg;
      const std::vector<uint32_t> before = mapimage::MapImageRgb();
      ASSERT_EQ(WaypointStore::Put(record, 3), 1);
      ASSERT_TRUE(WaypointNameIndex::Insert("VADRS001", 3));
      if (c.newImage) {
        RenderMapImage(0);
        ASSERT_EQ(DrawWaypointOverlay(1), 0);
      }
      const WaypointOverlayEntry entry = GetWaypointOverlayEntry(3);
      ASSERT_TRUE(entry.Visible());
      ASSERT_LE(std::abs(entry.x - at.x) + std::abs(entry.y - at.y), 2);

      const std::vector<uint32_t> image = mapimage::MapImageRgb();
      const WrittenName waypoint("VADRS001", font);
      const std::vector<std::pair<int, int>> found = waypoint.AlongXIn(image, whole);
      if (c.leftOut) {
        // Every place about the symbol is taken: only the symbol is drawn.
        EXPECT_EQ(found.size(), 0u);
        int changed = 0;
        for (int y = 0; y < 384; ++y)
          for (int x = 0; x < 384; ++x)
            if (std::abs(x - entry.x) > 10 || std::abs(y - entry.y) > 10) changed += image[size_t(y) * 384 + size_t(x)] != before[size_t(y) * 384 + size_t(x)];
        EXPECT_EQ(changed, 0) << "pixels changed beside the symbol";
        ASSERT_EQ(WaypointStore::Delete(3), 1);
        continue;
      }
      ASSERT_EQ(found.size(), 1u) << "the waypoint's name, whole";
      const ImageRect name{found[0].first, found[0].second, found[0].first + waypoint.Width(),
                           found[0].second + font->height};  // its halo included
      if (c.newImage) {
        EXPECT_EQ(name.Left, entry.x - waypoint.Width() / 2) << "where it always stood";
        EXPECT_EQ(name.Top, entry.y - kWaypointLabelRise);
      } else {
        EXPECT_LE(std::abs(name.Left + waypoint.Width() / 2 - entry.x) + std::abs(name.Top - entry.y), 60)
            << "beside its symbol";
      }
      if (!c.street) {
        EXPECT_GE(WrittenName(c.label, MapLabelTextFont()).WholeIn(image, whole), 1) << "the place's name";
      }
      for (const ImageRect& box : MapLabelBoxes()) {
        EXPECT_FALSE(Overlap(name, box)) << "(" << name.Left << "," << name.Top << ") on (" << box.Left << ","
                                         << box.Top << ")-(" << box.Right << "," << box.Bottom << ")";
      }
      ASSERT_EQ(WaypointStore::Delete(3), 1);
    }
  }
}

// One view of the map page drawn again and again is one image, whatever
// font the screens left in the drawing state before each render: start-up
// leaves the Latin bold map font (even in Japanese), the data strip the
// second map text font, other screens their own. Three renders of the same
// view, after the start-up font, the data strip's and another screen's,
// give the same map image in English as in Japanese at the levels whose
// labels are placed: place, road, park and contour labels and street names.
// The labels are written in the map's label font.
TEST_F(DemoMapSetTest, TheSameViewDrawsTheSameLabelsInTheLabelFontFromTheFirstFrameOn) {
  struct Case {
    int language;
    uint8_t level;
    const char* label;  // a label the view shows whole
  };
  const Case cases[] = {
      {kLanguageEnglish, 9, "Korvenik"},    {kLanguageJapanese, 9, "Korvenik"},
      {kLanguageEnglish, 7, "Lake Mirna"},  {kLanguageJapanese, 7, "Lake Mirna"},
      {kLanguageEnglish, 6, "Lipnik Park"}, {kLanguageJapanese, 6, "Lipnik Park"},
      {kLanguageEnglish, 5, "Sunce Ln"},    {kLanguageJapanese, 5, "Sunce Ln"},
  };
  WriteSetting(setting::MapDataStripShown, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "language " << c.language << ", level " << int(c.level));
    WriteSetting(setting::UiLanguage, int32_t(c.language));
    InitMapEngine();
    OpenDemo();
    Set().ZoomToIndex(c.level);
    // The map page at the first start: the position at the town centre.
    ResetMapViewRecords();
    MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
    position.Longitude = demo::kDemoCentreLongitude;
    position.Latitude = demo::kDemoCentreLatitude;
    CenterMapOn(demo::kDemoCentreLongitude, demo::kDemoCentreLatitude);
    ApplyZoomLevel();
    CreateMapScreenLayers();
    const MapFont* leftBehind[] = {gui::BuiltInFont(gui::BuiltInFontId::kB11Arial), SecondMapTextFont(),
                                   gui::BuiltInFont(gui::BuiltInFontId::kBArial16)};
    std::vector<uint32_t> first;
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      SetTextFont(leftBehind[frame]);
      RenderMapImage(0);
      const std::vector<uint32_t> image = mapimage::MapImageRgb();
      if (frame == 0) {
        first = image;
        EXPECT_GE(WrittenName(c.label, MapLabelTextFont()).WholeIn(image, {0, 383, 0, 383}), 1) << c.label;
        continue;
      }
      int differing = 0;
      for (size_t i = 0; i < image.size(); ++i) differing += image[i] != first[i] ? 1 : 0;
      EXPECT_EQ(differing, 0) << "pixels that differ from the first frame";
    }
    ResetDrawingLayers();
    ResetMapViewRecords();
  }
  WriteSetting(setting::UiLanguage, int32_t(kLanguageEnglish));
  InitMapEngine();
}

// Labels come last: at every level of the town, in English as in Japanese,
// each pixel that the placed labels paint (place, park and water names,
// contour values, street names: the letters black, their halo white) shows
// that colour in the map image, and no pixel of a street colour lies on a
// letter. The labels' pixels are taken from the renderer's own record: the
// labels and names the frame placed, drawn again alone on an empty image.
TEST_F(DemoMapSetTest, NoStreetIsDrawnOverThePlacedLabelsAtAnyLevelOfTheTown) {
  const uint32_t empty = gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(15));  // magenta: no label paints it
  const uint32_t black = gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(3));
  const std::set<uint32_t> streetColours = {0xFFFF00, 0xFFA500};  // streets' and main roads' yellow and orange
  for (const int language : {kLanguageEnglish, kLanguageJapanese}) {
    WriteSetting(setting::UiLanguage, int32_t(language));
    InitMapEngine();
    OpenDemo();
    int letters = 0;
    for (uint8_t level = 1; level <= 8; ++level) {
      SCOPED_TRACE(::testing::Message() << "language " << language << ", level " << int(level));
      Set().ZoomToIndex(level);
      CenterMapOn(demo::kDemoCentreLongitude, demo::kDemoCentreLatitude);
      ApplyZoomLevel();
      Render();
      const std::vector<uint32_t> image = mapimage::MapImageRgb();
      // The placed labels alone.
      FillSurface(15);
      const TextStyle saved = GetDrawingState().textStyle;
      SetTextFont(MapLabelTextFont());
      GetLabelManager().Draw(kMapImageRect);
      GetStreetLabeler().Draw(kMapImageRect);
      GetDrawingState().textStyle = saved;
      const std::vector<uint32_t> labels = mapimage::MapImageRgb();
      int painted = 0, changed = 0, streetOnLetters = 0;
      for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == empty) continue;
        ++painted;
        changed += image[i] != labels[i] ? 1 : 0;
        if (labels[i] != black) continue;
        ++letters;
        streetOnLetters += streetColours.count(image[i]) != 0 ? 1 : 0;
      }
      EXPECT_EQ(streetOnLetters, 0) << "street pixels on the labels' letters";
      EXPECT_EQ(changed, 0) << "label pixels drawn over, of " << painted;
    }
    EXPECT_GT(letters, 5000) << "the town's levels show labels";
  }
  WriteSetting(setting::UiLanguage, int32_t(kLanguageEnglish));
  InitMapEngine();
}

// Korva Airfield (1200 x 200 m, every edge drawn) on the demonstration root
// that make_demo_root installs, drawn by the map render tool at levels 9 to
// 11: from two pixel rows to less than one (at level 11 its corners fall
// in one row), and every column of its box shows its fill colour.
TEST_F(DemoMapSetTest, TheMapRenderToolShowsKorvaAirfieldFilledWhenFlatterThanAPixel) {
  testing::TestRoot demo;
  const std::string makeRoot =
      testing::BuildProgramCommand(std::string(OSTREL_BINARY_DIR) + "/make_demo_root") + " '" + demo.Path().string() +
      "' > /dev/null";
  ASSERT_EQ(std::system(makeRoot.c_str()), 0);
  OpenDemo();  // the same set in this process, for where the airfield lies
  const MapUnitPoint west = MapOf({-7600, -3700}), east = MapOf({-6400, -3900});
  const uint32_t fill = gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(2));  // DARK_GRAY
  for (int zoom : {9, 10, 11}) {
    SCOPED_TRACE(zoom);
    Set().ShowStartupView();
    Set().ZoomToIndex(uint8_t(zoom));
    CenterMapOn(15.93, 44.97);
    ApplyZoomLevel();
    const MapImagePoint a = Set().Transform->MapToScreen(west.x, west.y);
    const MapImagePoint b = Set().Transform->MapToScreen(east.x, east.y);
    ASSERT_GE(b.x - a.x, 3) << "a few pixels wide";
    ASSERT_LE(b.y - a.y, 2) << "flat";

    const std::filesystem::path png = demo.Path() / ("korva" + std::to_string(zoom) + ".png");
    const std::string render = testing::BuildProgramCommand(OSTREL_MAP_RENDER) + " --root '" + demo.Path().string() +
                               "' --centre 15.93 44.97 --zoom " + std::to_string(zoom) + " '" + png.string() +
                               "' > /dev/null";
    ASSERT_EQ(std::system(render.c_str()), 0);
    std::vector<uint32_t> image;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(host::ReadPng(png, image, width, height, &error)) << error;
    ASSERT_EQ(width, 384);
    ASSERT_EQ(height, 384);
    int shown = 0;
    for (int x = a.x + 1; x <= b.x - 1; ++x) {
      bool filled = false;
      for (int y = a.y - 1; y <= b.y + 1 && !filled; ++y) filled = image[size_t(y) * 384 + size_t(x)] == fill;
      shown += filled ? 1 : 0;
    }
    EXPECT_EQ(shown, b.x - a.x - 1) << "columns " << a.x << ".." << b.x << ", rows " << a.y << ".." << b.y;
  }
}

}  // namespace
}  // namespace ostrel
