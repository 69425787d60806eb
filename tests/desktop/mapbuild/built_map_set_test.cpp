// A map set built from the small OSM town (tests/desktop/osm) and a DEM of a
// formula, installed as a device root's maps and opened as the program's
// start-up opens them, judged by what the user sees: the map page draws the
// streets where GDAL's own OSM driver and gdal_rasterize put them; GOTO
// Address places a house number on its side of its street beside the
// house, through the address search and through the screen driven by
// keys; a point of interest is found in its category's list where it
// stands; the map cursor's elevation and the horizontal profile follow the
// DEM's formula. The set is built once for the whole program.
#include <gdal.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapimage/map_image.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/address_location.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_status.h"
#include "mapview/screen/map_update.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_category_list.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_zoom.h"
#include "mapview/window/map_window.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/text/builtin_fonts.h"
#include "screens/nav/profile/profile_graph.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "screens/waypoints/search/record_cursor.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace built_map_set_test {

namespace fs = std::filesystem;
using testing::TownLonLat;
using testing::TownToLonLat;

// The DEM's heights (metres) at a place: a slope up to the north and a
// swell along the east-west axis, smooth at the elevation tiles' spacing.
double DemHeight(double lon, double lat) {
  return 350.0 + 4000.0 * (lat - 46.5) + 40.0 * std::sin(2 * testing::kPi * (lon - 14.5) / 0.025);
}

// Metres between two nearby map points (longitude, negated latitude).
double Metres(MapUnitPoint a, MapUnitPoint b) {
  const double lat = testing::Radians(-(a.y + b.y) / 2);
  const double dx = testing::Radians(a.x - b.x) * std::cos(lat) * testing::kEarthRadius;
  const double dy = testing::Radians(a.y - b.y) * testing::kEarthRadius;
  return std::hypot(dx, dy);
}

MapUnitPoint MapOf(double x, double y) {
  const TownLonLat g = TownToLonLat(x, y);
  return {g.lon, -g.lat};
}

// The streets' colours on the map page: streets yellow, main roads orange.
constexpr uint32_t kStreetYellow = 0xFFFF00, kMainRoadOrange = 0xFFA500;

class BuiltMapSetTest : public testing::BuiltSetTest {
 protected:
  // The town as OSM XML and the DEM as a geographic Float32 GeoTIFF over
  // the extract and a margin (from 14.47 E, 46.53 N, 120 by 120 cells of
  // 0.0005 degrees), read and built into a set once.
  static void SetUpTestSuite() {
    build_ = new testing::SuiteBuild();
    testing::WriteDemTiff(build_->work.Path() / "dem.tif", {14.47, 46.53, 0.0005, 120, 120}, DemHeight);
    ASSERT_FALSE(HasFatalFailure());
    testing::BuildFromExtract(*build_, "town.osm", testing::RivertonXml(), "dem.tif", desktop::MapBuildOptions{});
  }
  static void TearDownTestSuite() {
    delete build_;
    build_ = nullptr;
  }

  // The built files as the root's maps, opened as start-up opens them, with
  // the set's start-up view.
  void Open() {
    ASSERT_NO_FATAL_FAILURE(OpenBuilt(build_->files));
    // The base map and a detail map, their layers and attribute database
    // usable.
    ASSERT_GE(set_->GroupCount, 2);
    ASSERT_TRUE(set_->Collection->IsReady());
    ASSERT_NE(set_->AttributeDb, nullptr);
    ASSERT_TRUE(set_->AttributeDb->IsReady());
    set_->ShowStartupView();
    ApplyZoomLevel();
  }
  MapSet& Set() { return *set_; }

  // The map page's view at a zoom level centred on a place of the town,
  // drawn (the elevation layer takes the view's scale as it draws).
  void ShowAt(uint8_t level, double x, double y) {
    Set().ZoomToIndex(level);
    const TownLonLat g = TownToLonLat(x, y);
    CenterMapOn(g.lon, g.lat);
    ApplyZoomLevel();
    mapimage::DrawMapSetImage(Set());
  }

  // The table configuration (name table) that serves a table.
  uint32_t ConfigOf(const AttributeTable& table) {
    AttributeDatabase& db = *Set().AttributeDb;
    const uint32_t global = uint32_t(&table - db.Table(0));
    for (uint32_t k = 0; k < db.TableConfigs.size(); ++k)
      if (db.TableConfigs[k].TableIndex == global) return k;
    ADD_FAILURE() << "no configuration of table " << global;
    return 0;
  }

  // The work folder with the extract and the DEM, the built files and
  // where the extract's points of interest stand.
  static testing::SuiteBuild* build_;
};

testing::SuiteBuild* BuiltMapSetTest::build_ = nullptr;

// ---- The streets where GDAL puts them --------------------------------------

// A raster of the map image's pixels (384 x 384, row by row): 1 where the
// ways that gdal_rasterize burns from the extract's lines layer lie.
std::vector<uint8_t> Rasterized(const fs::path& lines, const std::string& where, const MapTransform& t,
                                const fs::path& out) {
  // Pixel i of the image covers i - 0.5 .. i + 0.5 of the transform's pixel
  // coordinates: the image's outer edges in degrees.
  const MapPoint nw = t.ScreenToMapD(-0.5, -0.5), se = t.ScreenToMapD(383.5, 383.5);
  // gdal_rasterize takes a north-up box: the map must not be turned.
  const MapPoint ne = t.ScreenToMapD(383.5, -0.5);
  if (std::abs(ne.Y - nw.Y) > 1e-12 || std::abs(ne.X - se.X) > 1e-12) return {};
  char box[200];
  std::snprintf(box, sizeof box, "%.9f %.9f %.9f %.9f", nw.X, -se.Y, se.X, -nw.Y);
  const std::string command = "gdal_rasterize -q -burn 1 -ot Byte -init 0 -a_srs EPSG:4326 -l lines -where \"" +
                              where + "\" -te " + box + " -ts 384 384 '" + lines.string() + "' '" + out.string() +
                              "' > /dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<uint8_t> pixels(384 * 384);
  GDALDatasetH dataset = GDALOpen(out.c_str(), GA_ReadOnly);
  if (dataset == nullptr) return {};
  const CPLErr read = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, 384, 384, pixels.data(), 384, 384,
                                   GDT_Byte, 0, 0);
  GDALClose(dataset);
  return read == CE_None ? pixels : std::vector<uint8_t>{};
}

// Whether the raster has a set pixel within `radius` pixels of (x, y).
bool Near(const std::vector<uint8_t>& raster, int x, int y, int radius) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int u = x + dx, v = y + dy;
      if (u >= 0 && v >= 0 && u < 384 && v < 384 && raster[size_t(v) * 384 + size_t(u)] != 0) return true;
    }
  return false;
}

TEST_F(BuiltMapSetTest, TheMapPageDrawsTheStreetsWhereGdalPutsThem) {
  // GDAL's own reading of the extract: its OSM driver's lines layer.
  const fs::path lines = build_->work.Path() / "lines.gpkg";
  if (!fs::exists(lines)) {
    const std::string convert = "ogr2ogr -q -f GPKG '" + lines.string() + "' '" + (build_->work.Path() / "town.osm").string() +
                                "' lines > /dev/null";
    ASSERT_EQ(std::system(convert.c_str()), 0);
  }
  Open();
  // The named streets and main roads of the town (yellow and orange on the
  // map); any way with a highway tag may lie under a street pixel.
  const std::string streets = "highway IN ('primary','secondary','residential')";
  const std::string anyHighway = "highway IS NOT NULL";
  // Off the centre, so that a mirrored or shifted drawing shows.
  for (const uint8_t level : {4, 5}) {
    SCOPED_TRACE(::testing::Message() << "level " << int(level));
    ShowAt(level, -170, 130);
    // Labels off: no name is written over a street.
    SetLabelsEnabled(0);
    mapimage::DrawMapSetImage(Set());
    const std::vector<uint32_t> image = mapimage::MapImageRgb();
    const MapTransform& t = *Set().Transform;
    const std::vector<uint8_t> wanted = Rasterized(lines, streets, t, build_->work.Path() / "streets.tif");
    const std::vector<uint8_t> allowed = Rasterized(lines, anyHighway, t, build_->work.Path() / "highways.tif");
    ASSERT_EQ(wanted.size(), 384u * 384u) << "gdal_rasterize of the north-up view";
    ASSERT_EQ(allowed.size(), 384u * 384u) << "gdal_rasterize of the north-up view";
    // Points of interest draw their icons (16 pixels square about their
    // points) over the streets: the comparison leaves their boxes out.
    std::vector<uint8_t> icons(384 * 384);
    for (const desktop::LonLat& poi : build_->pois) {
      const MapImagePoint p = t.MapToScreen(poi.lon, -poi.lat);
      for (int y = std::max(p.y - 10, 0); y <= std::min(p.y + 9, 383); ++y)
        for (int x = std::max(p.x - 11, 0); x <= std::min(p.x + 9, 383); ++x) icons[size_t(y) * 384 + size_t(x)] = 1;
    }
    std::vector<uint8_t> drawn(384 * 384);
    int drawnCount = 0;
    for (size_t i = 0; i < image.size(); ++i) {
      drawn[i] = image[i] == kStreetYellow || image[i] == kMainRoadOrange ? 1 : 0;
      drawnCount += drawn[i];
    }
    // Every pixel of GDAL's streets has a street pixel of ours within two
    // pixels, and every street pixel of ours lies within two pixels of one
    // of GDAL's ways (the town's streets are drawn a pixel wide at these
    // levels).
    auto listed = [](std::string& list, int& count, int x, int y) {
      if (++count <= 5) list += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    };
    int reference = 0, missed = 0, stray = 0;
    std::string missedAt, strayAt;
    for (int y = 0; y < 384; ++y)
      for (int x = 0; x < 384; ++x) {
        const size_t i = size_t(y) * 384 + size_t(x);
        if (icons[i] != 0) continue;
        if (wanted[i] != 0) {
          ++reference;
          if (!Near(drawn, x, y, 2)) listed(missedAt, missed, x, y);
        }
        if (drawn[i] != 0 && !Near(allowed, x, y, 2)) listed(strayAt, stray, x, y);
      }
    ASSERT_GT(reference, 1000) << "GDAL's streets lie in the view";
    EXPECT_EQ(missed, 0) << "of GDAL's " << reference << " street pixels without a street of ours beside them, first"
                         << missedAt;
    EXPECT_EQ(stray, 0) << "of our " << drawnCount << " street pixels away from every way, first" << strayAt;
  }
}

// ---- GOTO Address -----------------------------------------------------------

// The street group's table as the street list of the GOTO Address screen
// reads it: the search group with street addresses.
RecordCursor StreetCursor(const MapSet& set) {
  for (uint16_t g = 0; g < set.NameTableCount; ++g) {
    const RecordCursor cursor = RecordCursor::ForMapSetGroup(uint8_t(g));
    if (cursor.Table != nullptr && cursor.IsStreetTable()) return cursor;
  }
  return {};
}

struct HouseCase {
  const char* street;  // as the list shows it
  const char* number;
  double x, y;         // where the house stands (metres from the centre)
};

TEST_F(BuiltMapSetTest, GotoAddressPlacesAHouseNumberOnItsSideBesideTheHouse) {
  Open();
  const RecordCursor cursor = StreetCursor(Set());
  ASSERT_NE(cursor.Table, nullptr) << "a street table with addresses";
  AttributeTable& streets = *cursor.Table;
  const HouseCase cases[] = {
      {"N Oak St", "12", -385, 120},   // even, east of a street running north
      {"N Oak St", "7", -415, 80},     // odd, west of it
      {"E Mill Rd", "8", 110, 420},    // interpolated, north of a street running east
      {"N Elm St", "12A", 225, 310},   // a building's number with a letter
      {"Peace St", "1", -800, -85},    // the English name of a Cyrillic street, north of it running west
  };
  constexpr double kFewMetres = 6;
  for (const HouseCase& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " " + c.street);
    // The street's records as the list finds them by the typed name.
    std::string typed = c.street;
    std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    int status = 0;
    std::vector<uint32_t> records;
    streets.ResetSearch();
    ASSERT_TRUE(streets.SearchByName(typed, status, -1));
    for (int k = 0; k < 200; ++k) {
      SearchResult result;
      uint32_t index = 0;
      if (!streets.ReadCurrentResult(result, index, true, true) || std::string(result.name) != c.street) break;
      records.push_back(index);
      if (!streets.NextResult()) break;
    }
    streets.ResetSearch();
    ASSERT_FALSE(records.empty()) << "the street is listed";
    // The segment whose ranges hold the number, and the point at its
    // fraction along the segment's line.
    int found = 0;
    for (const uint32_t index : records) {
      SearchResult result;
      std::vector<RecordObjectRef> refs;
      ASSERT_TRUE(streets.ReadEntry(index, result, &refs, true));
      int side = -1;
      double t = -1;
      if (!streets.HouseNumberToFraction(c.number, side, t)) continue;
      ++found;
      ASSERT_EQ(refs.size(), 1u);
      MapUnitPoint at{}, from{}, to{};
      ASSERT_TRUE(GetPointAlongStreet(*Set().Collection, refs[0], at, t));
      ASSERT_TRUE(GetPointAlongStreet(*Set().Collection, refs[0], from, 0));
      ASSERT_TRUE(GetPointAlongStreet(*Set().Collection, refs[0], to, 1));
      // In metres east and north of the segment's first point: its
      // direction, the house, and the house's foot on the segment.
      const MapUnitPoint house = MapOf(c.x, c.y);
      const double east = std::cos(testing::Radians(-from.y));
      const double dx = (to.x - from.x) * east, dy = -(to.y - from.y);
      const double hx = (house.x - from.x) * east, hy = -(house.y - from.y);
      const double along = std::clamp((hx * dx + hy * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      const MapUnitPoint foot{from.x + along * (to.x - from.x), from.y + along * (to.y - from.y)};
      const int houseSide = dx * hy - dy * hx > 0 ? 0 : 1;  // 0 left, 1 right
      EXPECT_EQ(side, houseSide) << "the side the house stands on";
      EXPECT_LT(Metres(at, foot), kFewMetres) << "placed " << t << " along, the house's foot at " << along;
    }
    EXPECT_EQ(found, 1) << "one segment holds the number";
  }
}

// The GOTO Address screen itself on the built set, driven by keys as the
// user drives it: the street's name typed into its name dialog, a row of
// the street list chosen, the number typed into the number field. The
// screen kit of the program's own screens: a desktop of the screen's size
// over the display, its message queue, the default text font.
class AddressScreenTest : public testing::WithScreens<BuiltMapSetTest> {
 protected:
  // Opens the screen, types the letters into its street list's name
  // dialog and chooses the row that many rows below the first match.
  StreetAddressScreen* ChooseStreet(uint8_t group, const std::string& letters, int row) {
    auto* screen = new StreetAddressScreen("Address", group, kPurposeGoto, 0);
    OpenScreen(screen);
    desktop_->Execute();
    EXPECT_NE(TopAs<FindByNameDialog>(), nullptr) << "the street list's name dialog";
    Type(letters);
    Press(gui::kKeyEnter);
    EXPECT_NE(TopAs<NameResultScreen>(), nullptr) << "the street list";
    for (int i = 0; i < row; ++i) Press(gui::kKeyDown);
    Press(gui::kKeyEnter);
    EXPECT_EQ(TopAs<StreetAddressScreen>(), screen);
    return screen;
  }
  // Types the number into the focused number field: ENTER starts editing,
  // LEFT goes back to the first place, ENTER ends it.
  void EnterNumber(StreetAddressScreen* screen, const std::string& digits) {
    ASSERT_TRUE(screen->NumberField()->HasFocus());
    Press(gui::kKeyEnter);
    for (size_t i = 0; i < digits.size(); ++i) Press(gui::kKeyLeft);
    Type(digits);
    Press(gui::kKeyEnter);
  }
};

// "12 N Oak St" stands 15 m east of the street, 120 m north of its
// crossing with Station Rd: the user types "N OAK", walks the list of the
// street's blocks to the one whose numbers hold 12, and types 12; the
// screen places the number on the street beside the house and shows the
// block's numbers.
TEST_F(AddressScreenTest, TheTypedNumberIsPlacedOnItsBlockBesideTheHouse) {
  Open();
  const RecordCursor cursor = StreetCursor(Set());
  ASSERT_NE(cursor.Table, nullptr);
  const MapUnitPoint foot = MapOf(-400, 120);
  bool placed = false;
  for (int row = 0; row < 20 && !placed && !HasFatalFailure(); ++row) {
    SCOPED_TRACE(::testing::Message() << "row " << row);
    StreetAddressScreen* screen = ChooseStreet(cursor.SearchGroup, "N OAK", row);
    ASSERT_TRUE(screen->StreetChosen());
    if (std::string(screen->StreetName()) != "N Oak St") break;  // past the street's rows
    double t = 0;
    if (screen->LocateHouseNumber("12", t)) {
      EnterNumber(screen, "12");
      EXPECT_STREQ(screen->Block().number, "12");
      EXPECT_EQ(TopAs<StreetAddressScreen>(), screen) << "no error: the number is on the block";
      EXPECT_LT(Metres(screen->PlacedPoint(), foot), 6.0);
      desktop_->DrawInvalid();
      EXPECT_TRUE(testing::ShowsText(display_.Surface(), "N Oak St", gui::BuiltInFont(gui::BuiltInFontId::kBArial16)));
      placed = true;
    }
    CloseAll();
  }
  EXPECT_TRUE(placed) << "a block of N Oak St holds 12";
}

// ---- A point of interest in its category --------------------------------------

struct PoiCase {
  const char* category;  // the row of the GOTO lists
  const char* name;      // in the map's code page
  double x, y;
};

TEST_F(BuiltMapSetTest, APointOfInterestIsListedInItsCategoryWhereItStands) {
  Open();
  const MapCategoryList categories(&Set());
  const PoiCase cases[] = {
      {"Fuel", "Riverton Fuel", 300, 100},
      {"Restaurant", "Caf\xE9 Z\xFCrich", -100, 100},
      {"Restaurant", "Cafe Pushkin", -300, 300},
      {"ATM", "ATM Square", 20, 20},
      {"Hotel", "Hotel Riverton", 100, -100},
  };
  for (const PoiCase& c : cases) {
    SCOPED_TRACE(std::string(c.category) + ": " + c.name);
    const MapCategoryEntry* entry = nullptr;
    for (int i = 0; i < categories.Count() && entry == nullptr; ++i)
      if (std::string(categories.Entry(i).name) == c.category) entry = &categories.Entry(i);
    ASSERT_NE(entry, nullptr) << "the category's row";
    // The category's list of names as the search screen shows it, filtered
    // by the name's first letters as the user types them: its first row is
    // the point, and the row's object stands where the extract puts it.
    const std::string typed = std::string(c.name).substr(0, 5);
    PoiNameList list(gui::GuiRect(0, 40, 239, 239), typed.c_str(), 1, kPoiRowStyle, uint8_t(entry->group),
                     uint8_t(entry->category), kNoSubcategoryFilter, 0);
    ASSERT_NE(list.Table(), nullptr);
    ASSERT_GE(list.RowCount(), 1) << "the list finds the typed letters";
    ASSERT_STREQ(list.Row(0)->Name(), c.name);
    const RecordObjectRef object = list.Row(0)->Object();
    AttributeTable& table = *list.Table();
    MapUnitPoint centre{}, position{};
    ASSERT_TRUE(GetObjectPositionForRecord(*Set().AttributeDb, *Set().Collection, int32_t(object.objectId),
                                           object.subId, 0, ConfigOf(table), -1, -1, centre, position));
    EXPECT_LT(Metres(position, MapOf(c.x, c.y)), 2.0) << "where the extract puts it";
  }
}

// ---- Elevation under the cursor and along the profile --------------------------

TEST_F(BuiltMapSetTest, TheMapCursorsElevationIsTheDemsHeightThere) {
  Open();
  ASSERT_EQ(Set().HasTopoLayer(), 1) << "the set's elevation layer";
  CurrentElevationLayer() = Set().ElevationLayer;
  // The town's centre, its north-west and south-east, and the farmland east
  // of it, where nothing named lies under the cursor.
  const double places[][2] = {{0, 0}, {-520, 470}, {610, -330}, {900, 40}};
  for (const auto& place : places) {
    SCOPED_TRACE(::testing::Message() << place[0] << " " << place[1]);
    ShowAt(4, place[0], place[1]);
    const MapPoint m = Set().Transform->ScreenToMapD(191, 191);
    float metres = 0;
    ASSERT_EQ(GetElevationAtScreenPoint(191, 191, metres), 1);
    // Samples 1/850 degree apart, heights in whole metres: bilinear
    // interpolation of the smooth surface stays within 2 m.
    EXPECT_NEAR(metres, DemHeight(m.X, -m.Y), 2.0);
  }
  // The cursor panel on the farmland names the height.
  float metres = 0;
  ASSERT_EQ(GetElevationAtScreenPoint(191, 191, metres), 1);
  char value[32] = {};
  FormatElevation(metres, value);
  WriteSetting(setting::MapDataStripShown, 0);
  SetMapCursorMode(true);
  GetMapViewRecord(kCursorViewRecord).X = 191;
  GetMapViewRecord(kCursorViewRecord).Y = 191;
  ResetMapCursorInfo();
  IdentifyUnderCursor(0);
  EXPECT_EQ(std::string(GetMapCursorInfo().shown), std::string("Elevation ") + value);
  SetMapCursorMode(false);
}

TEST_F(BuiltMapSetTest, TheHorizontalProfileFollowsTheDem) {
  Open();
  ASSERT_EQ(Set().HasTopoLayer(), 1);
  CurrentElevationLayer() = Set().ElevationLayer;
  WriteSetting(setting::MapDataStripShown, int32_t{1});
  ShowAt(5, 0, -100);
  SurfaceRect window{};
  GetMapWindowRect(window);
  // The position in the middle of the map window, the profile's row above
  // it through the town.
  MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  position.X = (window.left + window.right) / 2;
  position.Y = (window.top + window.bottom) / 2;
  const MapPoint at = Set().Transform->ScreenToMapD(position.X, position.Y);
  position.Fix.latitude = testing::Radians(-at.Y);
  position.Fix.longitude = testing::Radians(at.X);
  position.Fix.height = float(DemHeight(at.X, -at.Y));
  ProfileGraph graph(gui::GuiRect(0, 260, 239, 319), ProfileGraph::kHorizontal);
  graph.Sample();
  EXPECT_EQ(graph.FillColor(), ProfileGraph::kColorData) << "every column found data";
  double lowest = 1e9, highest = -1e9;
  for (int32_t i = 0; i < kProfileStripColumns; ++i) {
    const MapImagePoint p = ProfileSamplePoint(true, position, window, kProfileStripColumns, i);
    const MapPoint m = Set().Transform->ScreenToMapD(p.x, p.y);
    const double expected = DemHeight(m.X, -m.Y);
    lowest = std::min(lowest, expected);
    highest = std::max(highest, expected);
    // Whole metres, cut: within 3 m.
    EXPECT_NEAR(graph.Samples()[size_t(i)], expected, 3.0) << "column " << i;
  }
  EXPECT_GT(highest - lowest, 30) << "the row crosses the swell";
}

}  // namespace built_map_set_test
}  // namespace ostrel
