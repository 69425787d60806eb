// Opening and closing the map set from a fixture map set: the layer table,
// groups, name tables, inspection order, scale list and zoom-limit tables
// the open builds, every failure path closing what was built, and the
// accessors the rest of the program uses.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mapview/view/map_set_links.h"
#include "frame/device/device_hooks.h"
#include "mapdb/config/mapset/field_interpreter_set.h"
#include "mapdb/config/map/layer_control.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/vector/layer_file.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/view/map_label_state.h"
#include "mapdb/config/map/initial_view.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_set_open.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_scale_ladder.h"
#include "mapview/view/map_transform.h"
#include "tests/mapview/map_set_fixture.h"

namespace ostrel {
namespace {

using testing::FixtureLayer;
using mapwrite::MapSetWriter;
using testing::ViewMapSet;

// What an open set holds, field by field, for comparing two opens.
std::string Describe(const MapSet& s) {
  std::ostringstream out;
  out << "open " << s.OpenStatus << " ready " << s.LayersReady << " layers " << s.LayerCount << " groups "
      << s.GroupCount << " tables " << s.NameTableCount << " bounds " << s.Bounds.MinX << " " << s.Bounds.MaxX << " "
      << s.Bounds.MinY << " " << s.Bounds.MaxY << " metric " << s.MetricFactor << "\n";
  for (uint16_t i = 0; i < s.LayerCount; ++i) {
    const LayerRecord& r = s.Layers[i];
    out << "layer " << r.Name << " id " << r.LayerId << " type " << +r.ObjectType << " map " << r.MapIndex
        << " enabled " << +r.ConfiguredEnabled << +r.Enabled << " search " << r.Searchable << " table "
        << r.NameTableIndex << " levels";
    for (const uint8_t* levels : {r.DrawFirst, r.DrawLast, r.LabelFirst, r.LabelLast, r.LineFirst, r.LineLast})
      for (int d = 0; d < kMapDetailCount; ++d) out << " " << +levels[d];
    out << "\n";
  }
  for (uint16_t g = 0; g < s.GroupCount; ++g) {
    const MapGroup& m = s.Groups[g];
    const MapCoverageRegion& c = m.Coverage;
    out << "group " << m.Name << " " << m.VersionText << " loaded " << m.Loaded << " add " << m.IsAdditional
        << " layers " << m.FirstLayer << "-" << m.LastLayer << " coverage " << c.StartScale << " " << c.PointCount
        << " " << c.FromBox;
    for (const DrawOrderRange& r : m.Ranges) out << " range " << r.First << "/" << r.Count;
    out << "\n";
  }
  out << "inspection";
  for (uint16_t k = 0; k < s.InspectionCount; ++k) out << " " << s.InspectionOrder[k];
  out << "\nscales " << s.Scales.ScaleCount << " current " << s.Scales.CurrentIndex << "\n";
  return out.str();
}

class MapSetOpenTest : public MapSetFixture {};

TEST_F(MapSetOpenTest, OpensTheFixtureSetEndToEnd) {
  SetMapLayoutFlag(0);
  OpenViewSet();
  const MapSet& s = Set();
  EXPECT_EQ(GetMapLayoutFlag(), 1);
  EXPECT_EQ(s.LayersReady, 1);
  EXPECT_EQ(s.OnlyBaseMapInView, 1);
  EXPECT_EQ(s.Config, nullptr);  // only while the open runs
  EXPECT_EQ(MapImageRect(), (SurfaceRect{0, 383, 0, 383}));
  EXPECT_EQ(ElevationLayerOn(), 1);

  // The layer table: the files' ids and types, the maps, the enabled bytes,
  // the search layer (the styled points), one name table each.
  const std::vector<FixtureLayer> base = testing::ViewBaseLayers(), detail = testing::ViewDetailLayers();
  ASSERT_EQ(s.LayerCount, base.size() + detail.size());
  for (uint16_t i = 0; i < s.LayerCount; ++i) {
    const FixtureLayer& f = i < base.size() ? base[i] : detail[i - base.size()];
    const LayerRecord& r = s.Layers[i];
    SCOPED_TRACE(f.name);
    EXPECT_STREQ(r.Name, f.name.c_str());
    EXPECT_EQ(r.LayerId, f.id);
    EXPECT_EQ(r.ObjectType, f.type);
    EXPECT_EQ(r.MapIndex, i < base.size() ? 0 : 1);
    EXPECT_EQ(r.ConfiguredEnabled, 1);
    EXPECT_EQ(r.Enabled, 1);
    EXPECT_EQ(r.Searchable, f.type == kObjectValuedPoint ? 1 : 0);
    EXPECT_EQ(r.NameTableIndex, i);
    EXPECT_EQ(r.DrawFirst[2], f.levels[0]);
    EXPECT_EQ(r.DrawLast[4], f.levels[1]);
    EXPECT_EQ(r.LineLast[0], f.levels[5]);
    EXPECT_EQ(s.Collection->entries[i].layerId, f.id);
  }
  EXPECT_EQ(s.NameTableCount, s.LayerCount);

  // The groups: the base map always drawn, the detail map with its region.
  ASSERT_EQ(s.GroupCount, 2);
  EXPECT_STREQ(s.Groups[0].Name, "Testland");
  EXPECT_STREQ(s.Groups[0].VersionText, "1.05");
  EXPECT_EQ(s.Groups[0].IsAdditional, 1);
  EXPECT_STREQ(s.Groups[1].Name, "ADD_MAP#1");
  EXPECT_STREQ(s.Groups[1].MapId, "DET1");
  EXPECT_EQ(s.Groups[1].IsAdditional, 0);
  const MapCoverageRegion& region = s.Groups[1].Coverage;
  EXPECT_EQ(region.StartScale, 50000);
  EXPECT_EQ(region.FromBox, 0);
  EXPECT_EQ(region.PointCount, 5);
  EXPECT_EQ((std::vector<double>(region.RegionBox, region.RegionBox + 4)), (std::vector<double>{9, 10, -47, -45.5}));
  EXPECT_EQ(s.Groups[1].FirstLayer, 4);
  EXPECT_EQ(s.Groups[1].LastLayer, 5);

  // Inspection: the search layer first, then each map's ordinary layers,
  // last map first and last drawn first; the text layer never.
  EXPECT_EQ(std::vector<uint16_t>(s.InspectionOrder.get(), s.InspectionOrder.get() + s.InspectionCount),
            (std::vector<uint16_t>{3, 5, 4, 1, 0}));

  // The scale list and zoom-limit tables: the detail layers last show at
  // level 9 (streets) and 6 (houses), so the first table is 9 throughout.
  EXPECT_EQ(s.Scales.ScaleCount, 18u);
  EXPECT_EQ(s.Scales.CurrentIndex, 13);
  EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{9, 9, 9, 9, 9}));
  EXPECT_EQ(GetSecondZoomLimitTable(), (ZoomLimitTable{11, 10, 10, 10, 10}));
  EXPECT_EQ(GetLevelFilter(), nullptr);

  // Transform and factors, bounds, view scales, renderer tables.
  ASSERT_NE(s.Transform, nullptr);
  EXPECT_EQ(s.Transform->Valid, 1);
  EXPECT_EQ(s.Transform->UnitFactorX, kMapUnitFactorX);
  EXPECT_EQ(s.Transform->UnitFactorY, kMapUnitFactorY);
  EXPECT_EQ(s.Transform->MetricFactor, 1e6);
  EXPECT_NEAR(s.Transform->ViewScale, 1e6 * 4 / 383 * (kMapUnitFactorX + kMapUnitFactorY) / 2, 1e-6);
  EXPECT_EQ(s.Bounds.MinX, 8);
  EXPECT_EQ(s.Bounds.MaxY, -44);
  EXPECT_EQ(s.LargestViewScale, 20000000);
  EXPECT_EQ(s.SmallestViewScale, 10);
  ASSERT_NE(s.ForbiddenTypes, nullptr);
  EXPECT_EQ(GetForbiddenSemTypeTable(), s.ForbiddenTypes);
  ASSERT_NE(s.LayerControls, nullptr);
  EXPECT_EQ(s.LayerControls->Count, 0);
  EXPECT_EQ(InitialViewRect().MinX, 9.0f);

  // Without an attribute database there are no interpreters and no POI
  // icon tables; the elevation layer reports no data and is gone again.
  EXPECT_EQ(s.AttributeDb, nullptr);
  EXPECT_EQ(s.Interpreters, nullptr);
  EXPECT_EQ(s.PoiIconsLoaded, 0);
  EXPECT_EQ(s.PoiIcons.Count, 0u);
  EXPECT_EQ(s.ElevationLayer, nullptr);
  EXPECT_EQ(s.HasTopoLayer(), 0);

  // What the rest of the program reads.
  EXPECT_EQ(GetMapGroupCount(), 2);
  EXPECT_STREQ(GetMapGroupName(0), "Testland");
  EXPECT_STREQ(GetMapGroupVersion(1), "2.5");
  EXPECT_EQ(GetMapGroupName(2), nullptr);
  EXPECT_EQ(GetMapGroupName(-1), nullptr);
  EXPECT_EQ(GetMapGroupVersion(300), nullptr);
  EXPECT_EQ(MapNoticeLines(), (std::vector<std::string>{"(c) Ostrel test maps", "Detail survey"}));
}

// An open set hands its scale list to the render, which lets go of it when
// it ends; a closed set renders nothing and leaves the filter alone.
TEST_F(MapSetOpenTest, RenderViewHandsTheLevelFilterOnlyWhenOpen) {
  OpenViewSet();
  const ScaleList other;
  SetLevelFilter(&other);
  Set().RenderView(kMapImageRect);
  EXPECT_EQ(GetLevelFilter(), nullptr);
  SetLevelFilter(&other);
  Set().Close();
  Set().RenderView(kMapImageRect);
  EXPECT_EQ(GetLevelFilter(), &other);
  SetLevelFilter(nullptr);
}

TEST_F(MapSetOpenTest, RouteDetailMapQuestions) {
  OpenViewSet();
  EXPECT_EQ(HasRouteDetailMap(), 0);
  EXPECT_EQ(IsInsideDetailMapBounds(9.5, 46.5), 0);
  EXPECT_EQ(IsTopoLayerShown(), 0);
  MapSetWriter route = ViewMapSet();
  route.File("detail.ini").MutableSections().front().keys.emplace_back("MAPTYPE", "STR_ROUTE");
  Mount(route);
  ASSERT_EQ(OpenSet(), 1);
  EXPECT_EQ(HasRouteDetailMap(), 1);
  // Strictly inside the detail map's box 9..10 x -47..-46.
  EXPECT_EQ(IsInsideDetailMapBounds(9.5, 46.5), 1);
  EXPECT_EQ(IsInsideDetailMapBounds(9.0, 46.5), 0);
  EXPECT_EQ(IsInsideDetailMapBounds(9.5, 47.0), 0);
  EXPECT_EQ(IsInsideDetailMapBounds(10.5, 46.5), 0);
}

TEST_F(MapSetOpenTest, BothConfigurationFormsOpenAlike) {
  Mount(ViewMapSet(), false);
  ASSERT_EQ(OpenSet(), 1);
  const std::string text = Describe(Set());
  Mount(ViewMapSet(), true);
  ASSERT_EQ(OpenSet(), 1);
  EXPECT_EQ(Describe(Set()), text);
}

TEST_F(MapSetOpenTest, CloseGivesEverythingBack) {
  const uint32_t used = GetEngineBudget().used;
  OpenViewSet();
  EXPECT_GT(GetEngineBudget().used, used);
  Set().Close();
  const MapSet& s = Set();
  EXPECT_EQ(GetEngineBudget().used, used);
  EXPECT_EQ(s.OpenStatus, 0);
  EXPECT_EQ(s.LayersReady, 0);
  EXPECT_EQ(s.Transform, nullptr);
  EXPECT_EQ(s.Collection, nullptr);
  EXPECT_EQ(s.Layers, nullptr);
  EXPECT_EQ(s.LayerCount, 0);
  EXPECT_EQ(s.GroupCount, 0);
  EXPECT_EQ(s.NameTableCount, 0);
  EXPECT_EQ(s.InspectionCount, 0);
  EXPECT_EQ(s.LayerControls, nullptr);
  EXPECT_EQ(s.ForbiddenTypes, nullptr);
  EXPECT_EQ(GetForbiddenSemTypeTable(), nullptr);
  EXPECT_EQ(GetMapGroupCount(), 0);
  EXPECT_TRUE(MapNoticeLines().empty());
  // Closing again, and reopening, are both fine.
  Set().Close();
  EXPECT_EQ(Set().Open("lay_info.ini"), 1);
  EXPECT_EQ(GetMapGroupCount(), 2);
}

// Damages of the fixture set that make the open fail.
struct FailureCase {
  const char* what;
  std::function<MapSetWriter()> make;
};

std::vector<FailureCase> FailureCases() {
  auto withBase = [](std::vector<FixtureLayer> layers) { return ViewMapSet(layers); };
  auto withDetail = [](std::vector<FixtureLayer> layers) { return ViewMapSet(testing::ViewBaseLayers(), layers); };
  return {
      {"no layers", [=] { return withBase({}); }},
      {"a layer file missing", [] { return ViewMapSet().Remove("areas.lay"); }},
      {"a damaged layer header", [] {
         MapSetWriter set = ViewMapSet();
         std::string lay = testing::FixtureLayerFiles(12, 11).lay;
         lay[0] = 'X';
         return set.Plain("areas.lay", lay);
       }},
      {"a duplicate layer id", [=] {
         std::vector<FixtureLayer> detail = testing::ViewDetailLayers();
         detail[1].id = 11;
         return withDetail(detail);
       }},
      {"a duplicate layer name", [=] {
         std::vector<FixtureLayer> detail = testing::ViewDetailLayers();
         detail[0].name = "Roads";
         return withDetail(detail);
       }},
      {"no transform", [] { return ViewMapSet().SetKey("lay_info.ini", "TRANSFORM", nullptr); }},
      {"a transform through points on one line",
       [] { return ViewMapSet().SetKey("lay_info.ini", "TRANSFORM", "3 0 0 8 -48 100 100 9 -47 200 200 10 -46"); }},
      {"an additional map without its file", [] { return ViewMapSet().AddMaps("2 detail.ini gone.ini"); }},
      {"a layer line cut short", [] { return ViewMapSet().SetKey("detail.ini", "1", "Houses"); }},
  };
}

TEST_F(MapSetOpenTest, EveryFailureClosesWhatWasBuilt) {
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.what);
    Mount(c.make());
    // Markers the steps after a failure must not touch.
    GetFirstZoomLimitTable() = {1, 2, 3, 4, 5};
    SetForbiddenSemTypeTable(nullptr);
    SetLevelFilter(nullptr);
    const uint32_t used = GetEngineBudget().used;
    EXPECT_EQ(OpenSet(), 0);
    const MapSet& s = Set();
    EXPECT_EQ(s.OpenStatus, 0);
    EXPECT_EQ(s.Transform, nullptr);
    EXPECT_EQ(s.Layers, nullptr);
    EXPECT_EQ(s.Collection, nullptr);
    EXPECT_EQ(s.LayerControls, nullptr);
    EXPECT_EQ(s.ForbiddenTypes, nullptr);
    EXPECT_EQ(s.Config, nullptr);
    EXPECT_EQ(GetEngineBudget().used, used);
    EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{1, 2, 3, 4, 5}));
    EXPECT_EQ(GetForbiddenSemTypeTable(), nullptr);
    EXPECT_EQ(GetMapGroupCount(), 0);
    EXPECT_TRUE(MapNoticeLines().empty());
    // Nothing moves on a closed set.
    EXPECT_EQ(ApplyZoomLevel(), 0);
    Set().ZoomIn(GetViewCentreGeo());
    EXPECT_EQ(Set().FitRectInImage(9, 10, -47, -46), 0);
  }
}

TEST_F(MapSetOpenTest, AConfigurationThatDoesNotOpen) {
  Mount(ViewMapSet());
  set_ = std::make_unique<MapSet>();
  EXPECT_EQ(set_->Open("missing.ini"), 0);
  EXPECT_EQ(GetMapGroupCount(), 0);
  EXPECT_EQ(set_->Transform, nullptr);
}

TEST_F(MapSetOpenTest, AMissingOrUnusableMetricFactorCountsAsOne) {
  for (const char* metric : {static_cast<const char*>(nullptr), "0", "-3", "nan", "abc"}) {
    SCOPED_TRACE(metric ? metric : "(none)");
    Mount(ViewMapSet().SetKey("lay_info.ini", "METRICINFO", metric));
    ASSERT_EQ(OpenSet(), 1);
    EXPECT_EQ(Set().MetricFactor, 1.0);
    EXPECT_NEAR(Set().Transform->ViewScale, 4.0 / 383 * (kMapUnitFactorX + kMapUnitFactorY) / 2, 1e-12);
    // The view can be zoomed without dividing by zero.
    Set().ZoomToIndex(5);
    EXPECT_NEAR(Set().Transform->ViewScale / 500, 1.0, 0.05);
  }
}

TEST_F(MapSetOpenTest, WithoutBoundRectTheLayerHeadersGiveTheBounds) {
  MapSetWriter set = ViewMapSet();
  set.SetKey("lay_info.ini", "BOUNDRECT", "0 1 0 1");
  set.SetKey("detail.ini", "BOUNDRECT", nullptr);
  Mount(set);
  ASSERT_EQ(OpenSet(), 1);
  // One map lacks the key: the union of the layer files' boxes (each
  // 8..12 x -48..-44), not the base map's rectangle.
  EXPECT_EQ(Set().Bounds.MinX, 8);
  EXPECT_EQ(Set().Bounds.MaxX, 12);
  EXPECT_EQ(Set().Bounds.MinY, -48);
  EXPECT_EQ(Set().Bounds.MaxY, -44);
}

TEST_F(MapSetOpenTest, ASingleMapDrawsAllItsLayersInTheFirstRange) {
  Mount(ViewMapSet().Remove("add_maps.cfg"));
  ASSERT_EQ(OpenSet(), 1);
  ASSERT_EQ(Set().GroupCount, 1);
  EXPECT_EQ(Set().Groups[0].Ranges[0].First, 0);
  EXPECT_EQ(Set().Groups[0].Ranges[0].Count, 4);
  EXPECT_EQ(Set().Groups[0].Ranges[1].First, kNoLayer);
  EXPECT_EQ(Set().Groups[0].Ranges[2].Count, 0);
  // One map: the first zoom-limit table keeps its built-in values.
  EXPECT_EQ(GetFirstZoomLimitTable(), (ZoomLimitTable{9, 8, 7, 7, 7}));
}

TEST_F(MapSetOpenTest, CreateEnsureAndDestroyTheProgramsSet) {
  Mount(ViewMapSet());
  ASSERT_EQ(CreateMapSet("lay_info.ini"), 1);
  MapSet* first = CurrentMapSet();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LastConstructedMapSet(), first);
  // A second creation replaces (and destroys) the first.
  ASSERT_EQ(CreateMapSet("lay_info.ini"), 1);
  EXPECT_EQ(LastConstructedMapSet(), CurrentMapSet());
  // With a set current, EnsureMapSet only shows the start-up view and
  // applies the zoom.
  MapSet* current = CurrentMapSet();
  EnsureMapSet("lay_info.ini");
  EXPECT_EQ(CurrentMapSet(), current);
  EXPECT_EQ(current->Scales.CurrentIndex, FindZoomLevelForScale(current->Transform->ViewScale));
  DestroyMapSet();
  EXPECT_EQ(CurrentMapSet(), nullptr);
  EXPECT_EQ(GetMapGroupCount(), 0);
  // Without one it creates and opens one.
  EnsureMapSet("lay_info.ini");
  ASSERT_NE(CurrentMapSet(), nullptr);
  EXPECT_EQ(CurrentMapSet()->OpenStatus, 1);
  DestroyMapSet();
  // A failed creation leaves a closed set current.
  EXPECT_EQ(CreateMapSet("missing.ini"), 0);
  ASSERT_NE(CurrentMapSet(), nullptr);
  EXPECT_EQ(CurrentMapSet()->OpenStatus, 0);
  DestroyMapSet();
}

TEST(MapSetAccessorsTest, WithoutAMapSet) {
  // A set another test of the process left current goes first.
  DestroyMapSet();
  ASSERT_EQ(LastConstructedMapSet(), nullptr);
  EXPECT_EQ(GetMapGroupCount(), 0);
  EXPECT_EQ(GetMapGroupName(0), nullptr);
  EXPECT_EQ(GetMapGroupVersion(0), nullptr);
  EXPECT_EQ(GetMapAttributeDatabase(), nullptr);
  EXPECT_EQ(GetZoomLevel(), 0);
  EXPECT_EQ(GetMaxZoomLevel(), 0);
  EXPECT_EQ(PollDrawAbort(), 0);
  MapRenderAborted() = 1;
  EXPECT_EQ(IsMapRenderAborted(), 1);
  MapRenderAborted() = 0;
  EXPECT_EQ(IsMapRenderAborted(), 0);
  // The built-in ladder answers the scale questions.
  EXPECT_EQ(FindZoomLevelForScale(3000), 7);
}

}  // namespace
}  // namespace ostrel
