// The transform, initial view and POI icon readers of the map configuration,
// each run on the text and on the binary form of the same configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mapdb/containers/data_file_stream.h"
#include "frame/base/engine_alloc.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/map/map_config.h"
#include "mapview/view/map_transform_config.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/config/map/initial_view.h"
#include "mapview/view/map_transform.h"
#include "tests/mapdb/container_fixture.h"
#include "desktop/mapwrite/dat_config_writer.h"
#include "desktop/mapwrite/ini_writer.h"

namespace ostrel {
namespace {

using ostrel::mapwrite::ContainerWriter;
using ostrel::mapwrite::DatConfigWriter;
using ostrel::mapwrite::IniWriter;

class MapConfigViewTest : public ContainerFixture, public ::testing::WithParamInterface<bool> {
 protected:
  MapConfigViewTest() { ResetInitialView(); }
  ~MapConfigViewTest() override { ResetInitialView(); }

  void Attach(const mapwrite::IniWriter& base, const mapwrite::IniWriter& poi) {
    mapwrite::ContainerWriter container;
    if (GetParam())
      container.Add("lay_info.dat", mapwrite::DatConfigWriter(base).Bytes()).Add("poi.dat", mapwrite::DatConfigWriter(poi).Bytes());
    else
      container.Add("lay_info.ini", base.Text()).Add("poi.ini", poi.Text());
    ASSERT_TRUE(AttachBytes(0, container.Bytes()));
  }
  void AttachTransform(const std::string& transform, bool withCenter = true) {
    mapwrite::IniWriter base;
    base.Section("LAYERS").Key("NUMBER", 0);
    base.Section("TRANSFORMCOORD").Key("METRICINFO", "1");
    if (!transform.empty()) base.Key("TRANSFORM", transform);
    if (withCenter) base.Key("INITIAL_CENTER", "-10.5 20.25 -40 -38");
    Attach(base, mapwrite::IniWriter());
  }
};

// Maps a map point through the forward matrix and back through the inverse.
void ExpectMaps(const MapTransform& t, double mx, double my, double sx, double sy) {
  EXPECT_NEAR(t.A * mx + t.B * my + t.E, sx, 1e-9);
  EXPECT_NEAR(t.C * mx + t.D * my + t.F, sy, 1e-9);
  EXPECT_NEAR(t.InvA * sx + t.InvB * sy + t.InvE, mx, 1e-9);
  EXPECT_NEAR(t.InvC * sx + t.InvD * sy + t.InvF, my, 1e-9);
}

TEST_P(MapConfigViewTest, ThreeControlPointsGiveTheAffineTransform) {
  AttachTransform("3 0 0 10.0 -50.0  383 0 11.5 -50.0  0 383 10.0 -48.5");
  MapConfig config("lay_info.ini");
  std::unique_ptr<MapTransform> t(ReadMapTransform(config));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Valid, 1);
  ExpectMaps(*t, 10.0, -50.0, 0, 0);
  ExpectMaps(*t, 11.5, -50.0, 383, 0);
  ExpectMaps(*t, 10.0, -48.5, 0, 383);
  ExpectMaps(*t, 10.75, -49.25, 191.5, 191.5);
  const InitialView& view = InitialViewRect();
  EXPECT_FLOAT_EQ(view.MinX, -10.5f);
  EXPECT_FLOAT_EQ(view.MaxX, 20.25f);
  EXPECT_FLOAT_EQ(view.MinY, -40.0f);
  EXPECT_FLOAT_EQ(view.MaxY, -38.0f);
}

TEST_P(MapConfigViewTest, TwoControlPointsGiveARotationAndScale) {
  // A quarter turn: map +x goes to screen +y, scale 10 pixels per unit.
  AttachTransform("2 100 100 0 0 100 110 1 0");
  MapConfig config("lay_info.ini");
  std::unique_ptr<MapTransform> t(ReadMapTransform(config));
  ASSERT_NE(t, nullptr);
  ExpectMaps(*t, 0, 0, 100, 100);
  ExpectMaps(*t, 1, 0, 100, 110);
  ExpectMaps(*t, 0, 1, 90, 100);  // the uniform scale keeps angles
}

TEST_P(MapConfigViewTest, RefusedTransformsAndTheInitialView) {
  struct Case {
    const char* transform;
    bool withCenter;
    bool expectTransform;
    bool expectView;
  } cases[] = {
      {"3 0 0 10 50 383 0 11 50 0 383 10 49", false, true, false},
      {"4 0 0 10 50 383 0 11 50 0 383 10 49 5 5 1 1", true, false, true},  // four points: none
      {"4 0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3", true, false, true},             // four points on a line
      {"1 191 191 10 -50", true, false, true},                               // one point: none
      {"0", true, false, true},
      {"3 0 0 10 50 383 0 11 50", true, false, true},                        // one point missing
      {"251 0 0 10 50", true, false, true},                                  // more than a value holds
      {"", true, false, false},                                            // no TRANSFORM: no view
      {"3 0 0 1 1 10 10 2 2 20 20 3 3", true, false, true},                 // collinear points
      {"2 5 5 1 1 9 9 1 1", true, false, true},                             // one map point twice
      {"3 1 2", true, false, true},                                         // points cut short
      {"-2 0 0 1 1 5 5 2 2", true, false, true},
      {"99999999999 1 2 3", true, false, true},
      {"x", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transform);
    AttachTransform(c.transform, c.withCenter);
    ResetInitialView();
    MapConfig config("lay_info.ini");
    std::unique_ptr<MapTransform> t(ReadMapTransform(config));
    EXPECT_EQ(t != nullptr, c.expectTransform);
    EXPECT_FLOAT_EQ(InitialViewRect().MaxX, c.expectView ? 20.25f : 0.0f);
    CloseMapContainers();
  }
}

// Only two or three control points make a transform, as the device reads
// the key: one point, or five of one affine map (sx = 100 x + 10, sy = -50 y
// + 20), give none (the initial view is read all the same), where three of
// those five give that map. A map set made for the device has two or
// three; a transform the device would not make must not be shown here.
TEST_P(MapConfigViewTest, OnlyTwoOrThreeControlPointsMakeATransform) {
  for (const char* refused : {"1 191 191 10.5 -50.25", "5 10 20 0 0  110 20 1 0  10 -30 0 1  210 -80 2 2  60 45 0.5 -0.5"}) {
    SCOPED_TRACE(refused);
    AttachTransform(refused);
    ResetInitialView();
    MapConfig config("lay_info.ini");
    EXPECT_EQ(std::unique_ptr<MapTransform>(ReadMapTransform(config)), nullptr);
    EXPECT_FLOAT_EQ(InitialViewRect().MaxX, 20.25f) << "the initial view is still read";
    CloseMapContainers();
  }
  AttachTransform("3 10 20 0 0  110 20 1 0  10 -30 0 1");
  MapConfig three("lay_info.ini");
  std::unique_ptr<MapTransform> t(ReadMapTransform(three));
  ASSERT_NE(t, nullptr);
  ExpectMaps(*t, 0, 0, 10, 20);
  ExpectMaps(*t, 3, -1, 310, 70);
}

TEST_P(MapConfigViewTest, EveryCutOfATransformValueIsReadSafely) {
  const std::string value = "3 10 20 0 0  110 20 1 0  10 -30 0 1";
  for (size_t n = 0; n <= value.size(); ++n) {
    SCOPED_TRACE(n);
    AttachTransform(value.substr(0, n));
    MapConfig config("lay_info.ini");
    std::unique_ptr<MapTransform> t(ReadMapTransform(config));
    if (t != nullptr) {
      EXPECT_EQ(t->Valid, 1);
      for (double v : {t->A, t->B, t->C, t->D, t->E, t->F, t->InvA, t->InvB, t->InvE, t->InvF})
        EXPECT_TRUE(std::isfinite(v));
    }
    CloseMapContainers();
  }
}

TEST_P(MapConfigViewTest, AMissingFileReadsNoTransformAndKeepsTheView) {
  Attach(mapwrite::IniWriter(), mapwrite::IniWriter());
  InitialViewRect().MinX = 4;
  MapConfig config("absent.ini");
  EXPECT_EQ(ReadMapTransform(config), nullptr);
  EXPECT_FLOAT_EQ(InitialViewRect().MinX, 4.0f);
}

// A base map of two layers and a POI file of three.
class PoiIconsTest : public MapConfigViewTest {
 protected:
  PoiIconsTest() : layers_(12), maps_(2) {
    std::memset(layers_.data(), 0, sizeof(LayerRecord) * layers_.size());
    for (LayerRecord& r : layers_) r.Style = r.NormalStyle = r.MarineStyle = 77;
    for (PoiIconMap& m : maps_) m.Clear();
  }
  void AttachIcons(const std::string& value) {
    mapwrite::IniWriter base, poi;
    base.Section("LAYERS").Key("NUMBER", 2).Section("POI").Key("POI_CONFIG", "poi.ini");
    poi.Section("LAYERS").Key("NUMBER", 3).Key("POI_CAT2ICON", value);
    Attach(base, poi);
  }
  void MarkPoiLayers(const MapConfig& config) {
    for (uint16_t i = 0; i < 12; ++i) {
      layers_[i].ObjectType = kObjectValuedPoint;
      layers_[i].MapIndex = config.MapIndex;
    }
  }
  PoiIconTables Tables() { return {uint32_t(maps_.size()), maps_.data()}; }

  std::vector<LayerRecord> layers_;
  std::vector<PoiIconMap> maps_;
};

TEST_P(PoiIconsTest, CategoryIconsAndThePoiLayerStyles) {
  AttachIcons("4 10 MARINA 10 FUEL 300 AIRPORTS 11 Marina 12");
  MapConfig config("lay_info.ini");
  ASSERT_EQ(config.FirstPoiLayer, 2);
  config.FirstLayer = 4;
  config.MapIndex = 1;
  MarkPoiLayers(config);
  layers_[7].ObjectType = kObjectPoint;  // not a styled POI layer
  layers_[8].MapIndex = 0;               // belongs to another map
  PoiIconTables tables = Tables();
  config.ReadPoiCategoryIcons(1, tables, layers_.data());
  EXPECT_EQ(maps_[1].Icons[10], 22);  // the first pair of a category wins
  EXPECT_EQ(maps_[1].Icons[11], 0);   // unknown name: the default icon
  EXPECT_EQ(maps_[1].Icons[0], kEmptyPoiSlot);
  EXPECT_EQ(maps_[0].Icons[10], kEmptyPoiSlot);
  struct Expect {
    int layer, style;
  } styles[] = {{4, 77}, {5, 77}, {6, 1}, {7, 77}, {8, 77}, {9, 77}};
  for (const Expect& e : styles) {
    EXPECT_EQ(layers_[size_t(e.layer)].Style, e.style) << e.layer;
    EXPECT_EQ(layers_[size_t(e.layer)].NormalStyle, e.style) << e.layer;
    EXPECT_EQ(layers_[size_t(e.layer)].MarineStyle, e.style) << e.layer;
  }
}

TEST_P(PoiIconsTest, AnOrdinalBeyondTheTablesChangesNothing) {
  AttachIcons("1 10 MARINA");
  MapConfig config("lay_info.ini");
  MarkPoiLayers(config);
  PoiIconTables tables = Tables();
  config.ReadPoiCategoryIcons(2, tables, layers_.data());
  for (const LayerRecord& r : layers_) EXPECT_EQ(r.Style, 77);
  for (const PoiIconMap& m : maps_) EXPECT_EQ(m.Icons[10], kEmptyPoiSlot);
}

INSTANTIATE_TEST_SUITE_P(Forms, MapConfigViewTest, ::testing::Bool());
INSTANTIATE_TEST_SUITE_P(Forms, PoiIconsTest, ::testing::Bool());

TEST(PoiIconTablesTest, ParsingDamagedAndOversizedValues) {
  std::vector<PoiIconMap> maps(1);
  PoiIconTables tables{1, maps.data()};
  struct Case {
    std::string value;
    int category, icon;
  } cases[] = {
      {"2 0 ZOOS 255 AERIAL", 255, 3},
      {"2 0 ZOOS 255 AERIAL", 0, 41},
      {"1 -1 ATM", 255, kEmptyPoiSlot},                     // negative category skipped
      {"99999999 7 WRECK", 7, 40},                          // a huge count stops at the value's end
      {"99999999 7 WRECK", 0, kEmptyPoiSlot},
      {"2 7", 7, kNoPoiIcon},                               // a missing name: no icon
      {"1 5 " + std::string(300, 'A'), 5, 0},               // an over-long name is unknown
      {"", 0, kEmptyPoiSlot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    maps[0].Icons[c.category] = 1;
    ParsePoiCategoryIcons(tables, 0, c.value.c_str(), c.value.size());
    EXPECT_EQ(maps[0].Icons[c.category], c.icon);
  }
  // The size bounds the text read.
  ParsePoiCategoryIcons(tables, 0, "1 9 HOTEL", 4);
  EXPECT_EQ(maps[0].Icons[9], kNoPoiIcon);
  maps[0].Icons[3] = 1;
  ParsePoiCategoryIcons(tables, 1, "1 3 HOTEL", 9);  // beyond the count
  EXPECT_EQ(maps[0].Icons[3], 1);
}

// A map lists its categories' icons most important first: the first pair
// ranks highest; a category given twice keeps its first pair's icon and
// rank; one not listed ranks 0, as does one beyond the table.
TEST(PoiIconTablesTest, CategoriesRankInTheOrderTheyAreListed) {
  std::vector<PoiIconMap> maps(1);
  PoiIconTables tables{1, maps.data()};
  const std::string value = "4 7 BUS_STATION 5 FIRST_AID 7 BOX 8 BOX";
  ParsePoiCategoryIcons(tables, 0, value.c_str(), value.size());
  const PoiIconMap& map = maps[0];
  EXPECT_EQ(map.Icons[7], 43);
  EXPECT_EQ(map.Rank(7), 255);
  EXPECT_EQ(map.Rank(5), 254);
  EXPECT_EQ(map.Rank(8), 252);
  EXPECT_GT(map.Rank(5), map.Rank(8));
  EXPECT_EQ(map.Rank(1), 0);
  EXPECT_EQ(map.Rank(256), 0);
  // Loaded again: nothing of the last value's ranks stays.
  ParsePoiCategoryIcons(tables, 0, "1 8 BOX", 7);
  EXPECT_EQ(map.Rank(8), 255);
  EXPECT_EQ(map.Rank(7), 0);
  // 256 pairs: ranks go down to 1 and stay there.
  std::string many = "256";
  for (int k = 0; k < 256; ++k) many += " " + std::to_string(k) + " ATM";
  ParsePoiCategoryIcons(tables, 0, many.c_str(), many.size());
  EXPECT_EQ(map.Rank(0), 255);
  EXPECT_EQ(map.Rank(253), 2);
  EXPECT_EQ(map.Rank(254), 1);
  EXPECT_EQ(map.Rank(255), 1);
}

TEST(PoiIconTablesTest, IconNames) {
  struct Case {
    const char* name;
    int icon;
  } cases[] = {{"AERIAL", 3}, {"ZOOS", 41}, {"DEFAULT", 0},  {"RESTUARANTS", 28}, {"RESTAURANTS", 0},
               {"marina", 0}, {"", 203},    {"SWAMP", 81},   {"BEND", 52},        {"FIXED_NAV_AID", 12},
               {"RV_SERVICES", 31}, {"SCUBA", 30}, {"TRUCK_SERVICES", 38}, {"ZZZ", 0}};
  for (const Case& c : cases) EXPECT_EQ(IconIndexForName(c.name), c.icon) << c.name;
}

}  // namespace
}  // namespace ostrel
