// The scale plan of a built map, judged on the map page at every level of
// the detail maps as a map reader sees it: a dense town (a grid of
// residential streets 80 m apart, two main roads through its centre, a
// dual carriageway north of it, footpaths) and a rural stretch 30 km east
// (a main road of long straights and bends, a village of a few lanes),
// built from an extract of their own and opened as the program's start-up
// opens the maps. The streets may cover no more than half of the view,
// so that the ground between them stays readable, and from 450 ft (level 4) to 1.2 mi
// (level 7) streets are named in the view, the dual carriageway once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapimage/map_image.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/street_labeler.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gdi/bitmap16.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"

namespace ostrel {
namespace scale_plan_test {

using testing::OsmXmlText;
using testing::TownLonLat;
using testing::TownToLonLat;

// The town's grid: streets every 80 m from -1200 to 1200 m both ways.
constexpr int kGridLines = 31;
constexpr double kBlock = 80, kGridEdge = 1200;
// The dual carriageway: two one-way ways of one name 20 m apart.
constexpr double kDualNorth = 1500, kDualGap = 20;
constexpr const char* kDualName = "Northern Avenue";
// The rural stretch's village, 30 km east of the town.
constexpr double kRuralEast = 30000;

// Street names of ten to fifteen characters, as a town's are.
std::string GridName(int i, bool northSouth) {
  static const char* const kWords[kGridLines] = {
      "Ashford",  "Birchmoor", "Carlton",   "Dunmore",  "Elmstead", "Fairview",  "Glenwood", "Hawthorn",
      "Ivybridge", "Juniper",  "Kingsley",  "Larkspur", "Meadow",   "Newbury",   "Oakridge", "Parkside",
      "Queensway", "Redcliff", "Sandown",   "Thornbury", "Upland",  "Valemount", "Westbury", "Yarrow",
      "Alderney", "Bramble",   "Coppice",   "Dovecote", "Evergreen", "Foxglove", "Greenway"};
  return std::string(kWords[i]) + (northSouth ? " Street" : " Road");
}

// The extract: the town and the rural stretch.
std::string ScalePlanXml() {
  OsmXmlText osm;
  std::vector<std::vector<int64_t>> nodes(kGridLines, std::vector<int64_t>(kGridLines));
  for (int i = 0; i < kGridLines; ++i)
    for (int j = 0; j < kGridLines; ++j) nodes[i][j] = osm.Node(-kGridEdge + i * kBlock, -kGridEdge + j * kBlock);
  const int centre = kGridLines / 2;
  for (int i = 0; i < kGridLines; ++i) {
    std::vector<int64_t> northSouth, eastWest;
    for (int j = 0; j < kGridLines; ++j) northSouth.push_back(nodes[i][j]), eastWest.push_back(nodes[j][i]);
    const char* kind = i == centre ? "secondary" : "residential";
    osm.Way(northSouth, {{"highway", kind}, {"name", i == centre ? "Station Street" : GridName(i, true)}});
    osm.Way(eastWest, {{"highway", kind}, {"name", i == centre ? "Market Road" : GridName(i, false)}});
  }
  // Footpaths across every other block of the town's middle.
  for (int i = 10; i < 20; i += 2) {
    const double x = -kGridEdge + i * kBlock + kBlock / 2;
    osm.Way({osm.Node(x, -400), osm.Node(x, 400)}, {{"highway", "footway"}, {"name", "Path " + std::to_string(i)}});
  }
  for (const double y : {kDualNorth, kDualNorth + kDualGap}) {
    std::vector<int64_t> way;
    for (double x = -3000; x <= 3000; x += 200) way.push_back(osm.Node(y == kDualNorth ? -x : x, y));
    osm.Way(way, {{"highway", "primary"}, {"oneway", "yes"}, {"name", kDualName}});
  }
  osm.Node(0, 100, {{"place", "town"}, {"name", "Dunmore"}});
  // The rural stretch: a main road of straights between bends, the longest
  // (7.2 km) past the village, and the village's lanes beside it.
  std::vector<int64_t> road;
  const double bends[][2] = {{-6000, -600}, {-3600, 0}, {3600, 0}, {6000, 500}};
  for (const auto& b : bends) road.push_back(osm.Node(kRuralEast + b[0], b[1]));
  osm.Way(road, {{"highway", "secondary"}, {"name", "Valley Road"}});
  const char* const lanes[] = {"Church Lane", "Mill Lane", "School Lane", "Well Lane"};
  for (int k = 0; k < 4; ++k) {
    const double x = kRuralEast - 600 + 400 * k;
    osm.Way({osm.Node(x, 300), osm.Node(x, 650)}, {{"highway", "residential"}, {"name", lanes[k]}});
  }
  osm.Node(kRuralEast, 500, {{"place", "village"}, {"name", "Kilbride"}});
  return osm.Text();
}

// The handheld's 3.5-inch screen of 240 x 320 pixels: about 45 pixels a
// centimetre.
constexpr double kPixelsPerCm = 45;
// Whether a map image pixel is a street's: in the streets' yellow, the main
// roads' orange, the footpaths' brown or the casings' black (the logical
// colours 8, 9, 11 and 3 as the map canvas shows them).
bool IsStreetPixel(uint32_t rgb) {
  for (const int colour : {3, 8, 9, 11}) {
    if (rgb == gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(colour))) return true;
  }
  return false;
}

class ScalePlanTest : public testing::BuiltSetTest {
 protected:
  static void SetUpTestSuite() {
    build_ = new testing::SuiteBuild();
    testing::BuildFromExtract(*build_, "scales.osm", ScalePlanXml(), "", desktop::MapBuildOptions{});
  }
  static void TearDownTestSuite() {
    delete build_;
    build_ = nullptr;
  }

  void Open() {
    ASSERT_NE(build_, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenBuilt(build_->files));
    set_->ShowStartupView();
    ApplyZoomLevel();
  }

  // The map page at a level centred on a place, drawn with its labels or
  // without.
  void ShowAt(uint8_t level, double x, double y, bool labels) {
    set_->ZoomToIndex(level);
    const TownLonLat g = TownToLonLat(x, y);
    CenterMapOn(g.lon, g.lat);
    ApplyZoomLevel();
    SetLabelsEnabled(labels ? 1 : 0);
    mapimage::DrawMapSetImage(*set_);
  }

  // Street pixels a square centimetre of the view, labels off.
  double StreetDensity(uint8_t level, double x, double y) {
    ShowAt(level, x, y, false);
    const std::vector<uint32_t> image = mapimage::MapImageRgb();
    size_t street = 0;
    for (uint32_t rgb : image) street += IsStreetPixel(rgb) ? 1 : 0;
    return double(street) / (double(image.size()) / (kPixelsPerCm * kPixelsPerCm));
  }

  // How many times each street's name is written whole inside the view.
  std::map<std::string, int> NamesInView(uint8_t level, double x, double y) {
    ShowAt(level, x, y, true);
    std::map<std::string, int> names;
    const StreetLabeler& streets = GetStreetLabeler();
    for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
      const StreetName& name = streets.Name(k);
      for (uint32_t j = 0; j < name.SegmentCount; ++j) {
        const LabelSegment& s = name.Segments[j];
        const bool inside = std::min({s.X1, s.X2, s.Y1, s.Y2}) >= 0 && std::max({s.X1, s.X2, s.Y1, s.Y2}) < 384;
        if (inside && uint8_t(name.Text[0]) != 0xFF) ++names[name.Text];
      }
    }
    return names;
  }

  static testing::SuiteBuild* build_;
};

testing::SuiteBuild* ScalePlanTest::build_ = nullptr;

// The most street pixels a square centimetre of the map page: half of it,
// so that the ground between the streets stays readable.
constexpr double kMostStreetPixelsPerCm2 = kPixelsPerCm * kPixelsPerCm / 2;

TEST_F(ScalePlanTest, StreetsCoverAtMostHalfOfTheViewAtEveryLevel) {
  Open();
  for (uint8_t level = 1; level <= 9; ++level) {
    for (const auto& [what, x, y] : {std::tuple{"the town", 40.0, 40.0}, std::tuple{"the village", kRuralEast, 400.0}}) {
      SCOPED_TRACE(::testing::Message() << what << ", level " << int(level));
      const double density = StreetDensity(level, x, y);
      EXPECT_LE(density, kMostStreetPixelsPerCm2);
      // The streets are drawn: the town's at every level of the detail
      // maps, the village's where its lanes are.
      if (level <= 8) EXPECT_GT(density, 0);
    }
  }
}

// From 450 ft to 1.2 mi the view of the town names streets: at 450 ft
// and 0.20 mi its residential streets, at 0.40 mi and 1.2 mi its main
// roads; the rural road is named in the village's view at each of them.
TEST_F(ScalePlanTest, StreetsAreNamedInTheViewFrom450FtTo1Point2Mi) {
  Open();
  const std::set<std::string> mainRoads = {"Station Street", "Market Road", kDualName};
  for (uint8_t level = 4; level <= 7; ++level) {
    SCOPED_TRACE(::testing::Message() << "level " << int(level));
    const std::map<std::string, int> town = NamesInView(level, 40, 40);
    int streets = 0, roads = 0;
    for (const auto& [name, count] : town) (mainRoads.count(name) != 0 ? roads : streets) += 1;
    std::string listed;
    for (const auto& [name, count] : town) listed += " \"" + name + "\"";
    if (level <= 5) EXPECT_GE(streets, 4) << "named in the town's view:" << listed;
    EXPECT_GE(roads, 1) << "named in the town's view:" << listed;
    const std::map<std::string, int> village = NamesInView(level, kRuralEast, 0);
    EXPECT_EQ(village.count("Valley Road"), 1u) << "the rural road is named";
  }
}

// The two carriageways of the dual carriageway are one road to the reader:
// their name stands once in a view of them, from 450 ft to 1.2 mi.
TEST_F(ScalePlanTest, ADualCarriagewayIsNamedOnce) {
  Open();
  for (uint8_t level = 4; level <= 7; ++level) {
    SCOPED_TRACE(::testing::Message() << "level " << int(level));
    const std::map<std::string, int> names = NamesInView(level, 0, kDualNorth + kDualGap / 2);
    const auto it = names.find(kDualName);
    ASSERT_NE(it, names.end()) << "the road is named";
    EXPECT_EQ(it->second, 1);
  }
}

}  // namespace scale_plan_test
}  // namespace ostrel
