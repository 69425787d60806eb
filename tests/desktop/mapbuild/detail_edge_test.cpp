// No ground lost at a detail map's edge: a set whose detail maps meet
// inside the view, built from a band of small towns 80 km long that the
// object budget splits into two maps, opened as the program's start-up
// opens the maps. The program draws, at a detail map's levels, the one map
// whose box holds the view's centre; views centred a pixel either side of
// the edge between the maps must show the same map, shifted by the two
// pixels between them, at every level the detail maps draw: the towns
// beyond the edge as well as those before it, and no outline down the
// line between the maps, where the ground goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapimage/map_image.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapview/canvas/map_canvas.h"
#include "platform/gdi/bitmap16.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_zoom.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"

namespace ostrel {
namespace detail_edge_test {

using testing::OsmXmlText;

constexpr int kImage = 384;

// A town every 2 km from 39 km west of the centre to 39 km east: two
// streets and a lane across them, four houses, a cafe and a hamlet, a wood
// north and farmland south; a main road through them all and a river
// south of them.
std::string BandXml() {
  OsmXmlText osm;
  for (int k = 0; k < 40; ++k) {
    const double x = -39000 + 2000.0 * k;
    const std::string name = "Town " + std::to_string(k);
    for (const double y : {-100.0, 100.0})
      osm.Way({osm.Node(x - 300, y), osm.Node(x + 300, y)}, {{"highway", "residential"}, {"name", name + " St"}});
    osm.Way({osm.Node(x, -250), osm.Node(x, 250)}, {{"highway", "residential"}, {"name", name + " Lane"}});
    for (const double dx : {-150.0, -50.0, 50.0, 150.0}) osm.Rectangle(x + dx - 10, 120, x + dx + 10, 140, {{"building", "house"}});
    osm.Node(x + 20, 60, {{"amenity", "cafe"}, {"name", name + " Cafe"}});
    osm.Node(x, 30, {{"place", "hamlet"}, {"name", name}});
    osm.Rectangle(x - 600, 400, x + 600, 900, {{"landuse", "forest"}});
    osm.Rectangle(x - 600, -900, x + 600, -400, {{"landuse", "farmland"}});
  }
  std::vector<int64_t> road, river;
  for (int k = 0; k <= 80; ++k) {
    road.push_back(osm.Node(-40000 + 1000.0 * k, 0));
    river.push_back(osm.Node(-40000 + 1000.0 * k, -1500));
  }
  osm.Way(road, {{"highway", "primary"}, {"name", "Band Road"}});
  osm.Way(river, {{"waterway", "river"}, {"name", "Band River"}});
  return osm.Text();
}

class DetailEdgeTest : public testing::BuiltSetTest {
 protected:
  // The band built twice: once whole, to count its objects, then with a
  // budget of half of them, which splits it into two detail maps.
  static void SetUpTestSuite() {
    build_ = new testing::SuiteBuild();
    desktop::MapBuildOptions options;
    options.setName = "band";
    testing::BuildFromExtract(*build_, "band.osm", BandXml(), "", options);
    ASSERT_FALSE(HasFatalFailure());
    const desktop::OsmReadResult read = desktop::ReadOsmExtract(build_->work.Path() / "band.osm");
    const desktop::MapBuildResult whole = desktop::BuildMapSet(read.model, nullptr, options);
    ASSERT_TRUE(whole.Ok()) << whole.error;
    options.maxObjectsPerMap = whole.summary.objects / 2 + 1;
    testing::BuildFromExtract(*build_, "band.osm", BandXml(), "", options);
  }
  static void TearDownTestSuite() {
    delete build_;
    build_ = nullptr;
  }

  // The map image at a level centred on a map point, without labels.
  std::vector<uint32_t> ViewAt(uint8_t level, double x, double y) {
    set_->ZoomToIndex(level);
    CenterMapOn(x, -y);
    ApplyZoomLevel();
    SetLabelsEnabled(0);
    mapimage::DrawMapSetImage(*set_);
    return mapimage::MapImageRgb();
  }

  // The longest run of the outline's colour down one of the columns
  // first..last of a view.
  static int LongestOutlineRun(const std::vector<uint32_t>& view, int first, int last) {
    const uint32_t outline = gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(3));
    int longest = 0;
    for (int x = first; x <= last; ++x)
      for (int y = 0, run = 0; y < kImage; ++y) {
        run = view[size_t(y) * kImage + size_t(x)] == outline ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    return longest;
  }

  static testing::SuiteBuild* build_;
};

testing::SuiteBuild* DetailEdgeTest::build_ = nullptr;

TEST_F(DetailEdgeTest, ViewsEitherSideOfTheEdgeBetweenTwoDetailMapsShowTheSameGround) {
  ASSERT_NO_FATAL_FAILURE(OpenBuilt(build_->files));
  ASSERT_EQ(set_->GroupCount, 3) << "the base map and two detail maps";
  // The edge the two maps' boxes share, north to south.
  const double* west = set_->Groups[1].Coverage.Box;
  const double* east = set_->Groups[2].Coverage.Box;
  ASSERT_EQ(west[1], east[0]) << "the maps' boxes meet";
  const double edge = west[1];
  // The middle of the band: the main road, 30 m south of the hamlets.
  const testing::TownLonLat middle = testing::TownToLonLat(0, 0);
  for (uint8_t level = 1; level <= 8; ++level) {
    SCOPED_TRACE(::testing::Message() << "level " << int(level));
    set_->ZoomToIndex(level);
    CenterMapOn(edge, middle.lat);
    ApplyZoomLevel();
    const MapTransform& t = *set_->Transform;
    const double pixel = t.ScreenToMapD(1, 0).X - t.ScreenToMapD(0, 0).X;
    // Centred a pixel west of the edge: the west map draws; a pixel east:
    // the east map.
    const std::vector<uint32_t> westView = ViewAt(level, edge - pixel, -middle.lat);
    const std::vector<uint32_t> eastView = ViewAt(level, edge + pixel, -middle.lat);
    ASSERT_EQ(westView.size(), size_t(kImage * kImage));
    // A point at column c of the west view is at column c - 2 of the east
    // view. Count the pixels the two views draw alike, and those drawn at
    // all (not the blank ground) in each view's far half, beyond the edge.
    int alike = 0, compared = 0, drawnEast = 0, drawnWest = 0;
    const uint32_t blank = westView[0];
    for (int y = 0; y < kImage; ++y)
      for (int x = 2; x < kImage; ++x) {
        const uint32_t a = westView[size_t(y) * kImage + size_t(x)];
        const uint32_t b = eastView[size_t(y) * kImage + size_t(x - 2)];
        ++compared;
        alike += a == b;
        if (x > kImage / 2 + 8 && a != blank) ++drawnEast;
        if (x - 2 < kImage / 2 - 8 && b != blank) ++drawnWest;
      }
    EXPECT_GE(alike, compared * 98 / 100) << "pixels alike of " << compared;
    EXPECT_GT(drawnEast, 0) << "the west map's view draws the ground east of the edge";
    EXPECT_GT(drawnWest, 0) << "the east map's view draws the ground west of the edge";
    // The line between the maps is no edge of the ground: no outline runs
    // down it in either view (the road and the river cross it in a pixel
    // or two). The west map's far edge, where the detail ends, keeps its
    // outline.
    EXPECT_LT(LongestOutlineRun(westView, kImage / 2 - 4, kImage / 2 + 4), 8) << "an outline on the edge, west view";
    EXPECT_LT(LongestOutlineRun(eastView, kImage / 2 - 6, kImage / 2 + 2), 8) << "an outline on the edge, east view";
    const std::vector<uint32_t> farView = ViewAt(level, west[0] + pixel, -middle.lat);
    EXPECT_GE(LongestOutlineRun(farView, kImage / 2 - 6, kImage / 2 + 2), 20) << "the outline of the region's west edge";
  }
}

}  // namespace detail_edge_test
}  // namespace ostrel
