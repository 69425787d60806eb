// The zoom-level model on the fixture map set: which layers and labels show
// at each level and detail, the zoom-limit tables, the scale accessors, the
// layer control's sub-maps, and settings or configuration values that
// would index outside the tables.
#include <gtest/gtest.h>

#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/config/map/layer_control.h"
#include "mapview/screen/map_zoom_step.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_scale_ladder.h"
#include "mapview/view/map_transform.h"
#include "tests/mapview/map_set_fixture.h"

namespace ostrel {
namespace {

using testing::FixtureLayer;

constexpr uint16_t kRoads = 0, kAreas = 1, kTowns = 2, kPois = 3, kStreets = 4, kHouses = 5;

class MapZoomTest : public MapSetFixture {
 protected:
  void SetUp() override { OpenViewSet(); }
  // Zooms the view to the level and applies it; the low-zoom state.
  int16_t At(int level) {
    Set().ZoomToIndex(uint8_t(level));
    const int16_t low = ApplyZoomLevel();
    EXPECT_EQ(GetZoomLevel(), level);
    return low;
  }
  void SetDetail(int32_t detail) { WriteSetting(setting::MapDetail, detail); }
  void SetDrawLevels(uint16_t layer, int detail, uint8_t first, uint8_t last) {
    Layer(layer).DrawFirst[detail] = first;
    Layer(layer).DrawLast[detail] = last;
  }
};

TEST_F(MapZoomTest, ALayerShowsBetweenItsLevelsForTheDetail) {
  for (int d = 0; d < kMapDetailCount; ++d) {
    SCOPED_TRACE(d);
    SetDetail(d);
    // The same range at every other detail must not matter.
    for (int other = 0; other < kMapDetailCount; ++other) {
      SetDrawLevels(kRoads, other, 1, 17);
      SetDrawLevels(kStreets, other, 1, 17);
    }
    SetDrawLevels(kRoads, d, 3, 8);
    SetDrawLevels(kStreets, d, 3, 8);
    GetFirstZoomLimitTable()[size_t(d)] = 7;
    for (int level = 1; level <= 17; ++level) {
      SCOPED_TRACE(level);
      At(level);
      const bool inRange = level >= 3 && level <= 8;
      EXPECT_EQ(Layer(kRoads).Enabled, inRange ? 1 : 0);
      EXPECT_EQ(CollectionEnabled(kRoads), inRange ? 1 : 0);
      // A layer of the additional map is hidden above the first table's
      // value as well.
      EXPECT_EQ(Layer(kStreets).Enabled, inRange && level <= 7 ? 1 : 0);
      EXPECT_EQ(CollectionEnabled(kStreets), inRange && level <= 7 ? 1 : 0);
      EXPECT_EQ(Layer(kRoads).ConfiguredEnabled, 1);
    }
  }
}

TEST_F(MapZoomTest, TextLayersGiveWayToLabelsAtLowZoom) {
  SetDetail(2);  // Medium: the second table's value is 10
  for (int level = 1; level <= 17; ++level) {
    SCOPED_TRACE(level);
    const bool low = level <= 10;
    EXPECT_EQ(At(level), low ? 1 : 0);
    EXPECT_EQ(AreLabelsEnabled(), low);
    EXPECT_EQ(Layer(kTowns).Enabled, low ? 0 : 1);
    EXPECT_EQ(CollectionEnabled(kTowns), low ? 0 : 1);
    // Other layers are not affected by the state.
    EXPECT_EQ(Layer(kAreas).Enabled, level >= 2 && level <= 16 ? 1 : 0);
  }
  SetDetail(0);  // Highest: 11
  EXPECT_EQ(At(11), 1);
  EXPECT_EQ(At(12), 0);
}

TEST_F(MapZoomTest, LabelFlagsFollowTheirOwnLevels) {
  SetDetail(1);
  // Roads: labels at 3..12, labels along the line at 4..9; the areas are
  // no line layer.
  for (int level = 1; level <= 17; ++level) {
    SCOPED_TRACE(level);
    At(level);
    EXPECT_EQ(Layer(kRoads).LabelsShown, level >= 3 && level <= 12 ? 1 : 0);
    EXPECT_EQ(Layer(kRoads).LineLabelsShown, level >= 4 && level <= 9 ? 1 : 0);
    if (Layer(kAreas).Enabled != 0) {
      EXPECT_EQ(Layer(kAreas).LineLabelsShown, 0);
    }
  }
}

TEST_F(MapZoomTest, TheLevelFollowsTheViewScale) {
  // A view zoomed by other means: the nearest list scale becomes the level.
  Set().ZoomToIndex(9);
  Set().Transform->ScaleBy(1 / 1.9);  // 19,000: nearer to 20,000 than 10,000
  ApplyZoomLevel();
  EXPECT_EQ(GetZoomLevel(), 10);
  EXPECT_EQ(Set().GetZoomIndex(0), 10);
  // Steps: bit 0x20 zooms in, anything else out.
  StepZoom(0x20);
  EXPECT_EQ(GetZoomLevel(), 9);
  StepZoom(0x40);
  StepZoom(0x40);
  EXPECT_EQ(GetZoomLevel(), 11);
}

TEST_F(MapZoomTest, ScaleAccessors) {
  EXPECT_EQ(GetZoomScale(-1), 2000000);
  EXPECT_EQ(GetZoomScale(99), 2000000);
  EXPECT_EQ(GetZoomScale(18), 2000000);
  EXPECT_EQ(GetZoomScale(17), 2000000);
  EXPECT_EQ(GetZoomScale(5), 500);
  EXPECT_EQ(GetZoomScale(0), 0);
  EXPECT_EQ(GetMaxZoomLevel(), 17);
  EXPECT_EQ(FindZoomLevelForScale(3000), 7);
  EXPECT_EQ(FindZoomLevelForScale(1e9), 65535);
}

TEST_F(MapZoomTest, AdditionalMapsFollowTheFirstTablesScale) {
  SetDetail(2);
  At(13);
  // First table 9 at every detail: the detail map shows from 10,000 down.
  EXPECT_EQ(Set().Groups[1].Coverage.CurrentScale, 10000);
  GetFirstZoomLimitTable()[2] = 12;
  At(13);
  EXPECT_EQ(Set().Groups[1].Coverage.CurrentScale, 60000);
  EXPECT_EQ(Set().Groups[0].Coverage.CurrentScale, -1.0);  // the base map keeps its own
}

TEST_F(MapZoomTest, DeriveZoomLimitsWithoutCountableLayers) {
  // Additional layers that are all styled points, or all end at level 0:
  // the first table becomes zero and their layers never show from level 1.
  std::vector<FixtureLayer> points = testing::ViewDetailLayers(), zero = testing::ViewDetailLayers();
  for (FixtureLayer& l : points) l.type = 16;
  for (FixtureLayer& l : zero) l.levels[0] = l.levels[1] = 0;
  for (const auto& detail : {points, zero}) {
    Mount(testing::ViewMapSet(testing::ViewBaseLayers(), detail));
    ASSERT_EQ(OpenSet(), 1);
    EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{0, 0, 0, 0, 0}));
    for (int level : {1, 5, 17}) {
      At(level);
      EXPECT_EQ(Layer(kStreets).Enabled, 0);
      EXPECT_EQ(Layer(kHouses).Enabled, 0);
    }
  }
}

TEST_F(MapZoomTest, SearchLayersDoNotCountForTheLimits) {
  std::vector<FixtureLayer> detail = testing::ViewDetailLayers();
  detail[0].levels[1] = 15;  // streets, listed as searchable below
  mapwrite::MapSetWriter set = testing::ViewMapSet(testing::ViewBaseLayers(), detail);
  for (mapwrite::IniSection& section : set.File("detail.ini").MutableSections())
    if (section.name == "LAYERS") section.keys.emplace_back("S_LAYS", "1 0");
  Mount(set);
  ASSERT_EQ(OpenSet(), 1);
  ASSERT_EQ(Layer(kStreets).Searchable, 1);
  EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{6, 6, 6, 6, 6}));  // the houses' last level
}

TEST_F(MapZoomTest, ADamagedDetailSettingIsClamped) {
  struct Case {
    int32_t stored;
    int used;
  } cases[] = {{-1, 0}, {-2147483647 - 1, 0}, {5, 4}, {77, 4}, {2147483647, 4}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetDetail(c.stored);
    EXPECT_EQ(ReadMapDetail(), c.used);
    for (int d = 0; d < kMapDetailCount; ++d) SetDrawLevels(kRoads, d, 1, 17);
    SetDrawLevels(kRoads, c.used, 12, 14);
    At(13);
    EXPECT_EQ(Layer(kRoads).Enabled, 1);
    At(9);
    EXPECT_EQ(Layer(kRoads).Enabled, 0);
  }
}

TEST_F(MapZoomTest, GroupLayerRangesOutsideTheTableAreSkipped) {
  // A group whose layers would lie beyond the layer table (a damaged
  // configuration) counts nothing and reads nothing outside it.
  for (uint16_t last : {uint16_t(6), uint16_t(400), kNoLayer}) {
    SCOPED_TRACE(last);
    Set().Groups[1].LastLayer = last;
    GetFirstZoomLimitTable() = {1, 1, 1, 1, 1};
    DeriveZoomLimits();
    EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{0, 0, 0, 0, 0}));
  }
  Set().Groups[1].LastLayer = 5;
  Set().Groups[1].FirstLayer = 6;
  DeriveZoomLimits();
  EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{0, 0, 0, 0, 0}));
  Set().Groups[1].FirstLayer = 4;
  DeriveZoomLimits();
  EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{9, 9, 9, 9, 9}));
}

TEST_F(MapZoomTest, TheLayerControlSwitchesOffTheOtherSubMaps) {
  // Two sub-maps of the base map: the view's area (roads and areas) and a
  // far one (towns and POIs); the view lies inside the first.
  mapwrite::MapSetWriter set = testing::ViewMapSet();
  set.File("lay_info.ini").Section("LAYER_CTRL").Key("NUM_MAPS", 2);
  set.File("lay_info.ini").Key("MAP0", "1 17 8 12 44 48 0 1").Key("MAP1", "1 17 100 101 10 11 2 3");
  Mount(set);
  ASSERT_EQ(OpenSet(), 1);
  ASSERT_NE(Set().Groups[0].Control, nullptr);
  SetDetail(2);
  At(13);
  EXPECT_EQ(Set().LayerControls->SelectedPosition, 0);
  EXPECT_EQ(Set().LayerControls->SelectedEntry, 0);
  EXPECT_EQ(Set().Groups[0].Control->Selected, 0);
  EXPECT_EQ(Layer(kRoads).Enabled, 1);
  EXPECT_EQ(Layer(kAreas).Enabled, 1);
  EXPECT_EQ(Layer(kTowns).Enabled, 0);
  EXPECT_EQ(CollectionEnabled(kTowns), 0);
  EXPECT_EQ(Layer(kPois).Enabled, 0);
  EXPECT_EQ(CollectionEnabled(kPois), 0);
  // The detail map's layers are no sub-map's and stay as their levels say.
  EXPECT_EQ(Layer(kStreets).Enabled, 0);  // level 13 is above its limit 9
  At(9);
  EXPECT_EQ(Layer(kStreets).Enabled, 1);
}

}  // namespace
}  // namespace ostrel
