// A map set of a small town with its attribute database, opened as the
// current set over the map canvas, with the view set so that a layer
// integer's 16th is a pixel: streets MAIN ST, ELM ST and OAK AVE (only at
// zoom levels 1..3), the place CITY HALL and the styled point DINER. The
// cursor placed at a map image point in cursor mode; no waypoints.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/mapwrite/address_table_writer.h"
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/layer_writer.h"
#include "desktop/mapwrite/map_set_writer.h"
#include "desktop/mapwrite/plain_table_writer.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/map/layer_record.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_view_record.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/display.h"
#include "tests/mapview/map_set_fixture.h"

namespace ostrel::testing {

class IdentifyFixture : public MapSetFixture {
 protected:
  IdentifyFixture() {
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
  ~IdentifyFixture() override {
    WaypointStore::Validate(2);
    ResetWaypointOverlay();
    ResetMapViewRecords();
    ResetDrawingLayers();
    GetMapCanvas().Destroy();
    ResetSettingsToFactory();
  }

  // Layer integers: 1/65536 degree from (10, -48); 16 of them make a pixel
  // of the view the tests set (4096 pixels per degree), so integer 16 p
  // lies at pixel p.
  static constexpr double kUnit = 1.0 / 65536;
  static constexpr int32_t P = 16;
  static constexpr uint16_t kStreetLayer = 100, kPlaceLayer = 102, kFoodLayer = 101;

  static mapwrite::LayerHeaderSpec Header(uint8_t type, uint16_t id) {
    mapwrite::LayerHeaderSpec h;
    h.typeCode = type;
    h.layerId = id;
    h.scaleX = h.scaleY = kUnit;
    h.offsetX = 10.0f;
    h.offsetY = -48.0f;
    h.extent = {0, 0, 65536, 65536};
    h.depth = 2;
    return h;
  }

  static mapwrite::LineSpec Street(mapwrite::IntPoint a, mapwrite::IntPoint b, mapwrite::IdTail tail) {
    mapwrite::LineSpec line;
    line.points = {{a.x * P, a.y * P}, {b.x * P, b.y * P}};
    line.code = 1;
    line.tail = tail;
    return line;
  }

  // Streets MAIN ST (y 100, x 50..300), ELM ST (x 200, y 50..300) and OAK
  // AVE (y 200, x 60..150, only at zoom levels 1..3); the place CITY HALL at
  // (120, 100) on MAIN ST; a styled point DINER at (330, 330).
  void Open() {
    mapwrite::AttributeDbWriter db("town");
    mapwrite::NameIndexWriter& poi = db.AddPoiTable();
    mapwrite::PlainTableWriter& streets = db.AddPlainTable({{'l', 4, 4}, {'l', 4, 4}});
    mapwrite::AddressTableWriter& zip = db.AddZipPosition(false);
    const uint32_t city = zip.AddAddress(62701, zip.AddName("Springfield"));
    db.AddMarinePosition().AddField("Range", 0xA400);
    db.UseZip(1, 0);
    db.UseMarine(1, 1);
    db.UseHouseNumbers(1, 1);

    // Plain records in name order: CITY HALL 1, ELM ST 2, MAIN ST 3, OAK AVE 4.
    const uint8_t file = uint8_t(streets.File(0));
    mapwrite::LayerWriter streetLayer(Header(13, kStreetLayer));
    streetLayer.AddLine(Street({50, 100}, {300, 100}, mapwrite::IdTail::Long(file, 3)));
    streetLayer.AddLine(Street({200, 50}, {200, 300}, mapwrite::IdTail::Long(file, 2)));
    streetLayer.AddLine(Street({60, 200}, {150, 200}, mapwrite::IdTail::Extension(3, uint32_t(file) << 24 | 4, 1, 3)));
    mapwrite::LayerWriter placeLayer(Header(11, kPlaceLayer));
    placeLayer.AddPoint({120 * P, 100 * P}, 1, 1, mapwrite::IdTail::Long(file, 1));
    mapwrite::LayerWriter foodLayer(Header(16, kFoodLayer));
    const uint32_t poiFile = uint32_t(poi.File(2)) << 24;
    const int diner = foodLayer.AddValuedPoint({330 * P, 330 * P}, 1, 1, 4, poiFile | 1);
    const mapwrite::LayerFiles streetFiles = streetLayer.Build(), placeFiles = placeLayer.Build(),
                     foodFiles = foodLayer.Build();
    const mapwrite::PlacedObject dinerPlace = foodLayer.Place(diner);
    const int range = poi.AddRange(1);
    poi.AddCategory(range, 1, "Food");
    poi.AddName(range, 0, "DINER", dinerPlace.node, dinerPlace.slot);
    const std::vector<std::string> fields = {mapwrite::PlainTableWriter::U32(city),
                                           mapwrite::PlainTableWriter::U32(mapwrite::AddressTableWriter::ShortRange(0, 100, 98))};
    for (const char* name : {"CITY HALL", "ELM\tST", "MAIN\tST", "OAK\tAVE"}) streets.AddRecord(name, 0, 0, 0, fields);
    db.AddGroup("STREETS 1 0 ( 0 )", {{"_TYPES", "3 ST AVE RD"}, {"_PREFIXES", "2 N S"}, {"_ADDRESS_INFO", "1"}});
    db.Finish();

    mapwrite::MapSetWriter set;
    mapwrite::IniWriter& base = set.File("lay_info.ini");
    base.Section("MAP_INFO").Key("MAP_NAME", "Town").Key("VERSION", "1.0");
    base.Section("TRANSFORMCOORD").Key("METRICINFO", "1000000");
    base.Key("TRANSFORM", "2 0 0 10 -48 383 383 11 -47").Key("INITIAL_CENTER", "10 11 -48 -47");
    base.Section("LIMITRECTANGLE").Key("BOUNDRECT", "10 11 -48 -47");
    base.Section("LAYERS").Key("NUMBER", 2);
    base.Key("0", mapwrite::LayerLine("Streets", "streets", 1)).Key("1", mapwrite::LayerLine("Places", "places", 1));
    db.WriteLayersKeys(base);
    base.Section("POI").Key("POI_CONFIG", "poi.ini");
    db.WriteTableSections(base);
    set.File("poi.ini").Section("LAYERS").Key("NUMBER", 1).Key("0", mapwrite::LayerLine("Food", "food", 0));
    set.Plain("streets.lay", streetFiles.lay).Plain("streets.clt", streetFiles.clt);
    set.Plain("places.lay", placeFiles.lay).Plain("places.clt", placeFiles.clt);
    set.Plain("food.lay", foodFiles.lay).Plain("food.clt", foodFiles.clt);
    for (const auto& [name, bytes] : db.Files()) set.Plain(name, bytes);
    Mount(set);
    ASSERT_EQ(OpenSet(), 1);
    ASSERT_NE(Set().AttributeDb, nullptr);
    for (uint16_t i = 0; i < Set().LayerCount; ++i) Layer(i).ConfiguredEnabled = Layer(i).Enabled = 1;
    // Pixel p of the view is layer integer 16 p.
    Set().Transform->SetScaleAndCentre(191, 191, 10 + 191.0 / 4096, -48 + 191.0 / 4096, 4096, 0);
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

}  // namespace ostrel::testing
