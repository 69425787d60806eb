// The scale plan of a built map, judged on the map page at every level of
// the detail maps as a map reader sees it: a dense town (a grid of
// residential streets 80 m apart, two main roads through its centre, a
// dual carriageway north of it, footpaths) and a rural stretch 30 km east
// (a main road of long straights and bends crossed by farm tracks, a
// village of a few lanes), built from an extract of their own and opened
// as the program's start-up opens the maps. The streets may cover no more
// than half of the view, so that the ground between them stays readable;
// from 450 ft (level 4) to 1.2 mi (level 7) streets are named in the view,
// the dual carriageway once a stretch; a city's name stands before its
// villages'.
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
#include "mapview/render/label_manager.h"
#include "mapview/render/street_labeler.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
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

// A city and its villages close together, south of the rural stretch.
constexpr struct {
  double x, y;
} kCluster{kRuralEast + 2000, -3000};
constexpr int kClusterVillages = 8;
constexpr const char* kClusterCity = "Castlebury";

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
  // (7.2 km) past the village, crossed every 240 m by a farm track (so that
  // it is cut into blocks of 240 m), and the village's lanes beside it.
  std::vector<int64_t> road = {osm.Node(kRuralEast - 6000, -600)};
  for (double x = -3600; x <= 3600; x += 240) {
    road.push_back(osm.Node(kRuralEast + x, 0));
    if (x > -3600 && x < 3600) osm.Way({osm.Node(kRuralEast + x, -300), road.back()}, {{"highway", "track"}});
  }
  road.push_back(osm.Node(kRuralEast + 6000, 500));
  osm.Way(road, {{"highway", "secondary"}, {"name", "Valley Road"}});
  const char* const lanes[] = {"Church Lane", "Mill Lane", "School Lane", "Well Lane"};
  for (int k = 0; k < 4; ++k) {
    const double x = kRuralEast - 600 + 400 * k;
    osm.Way({osm.Node(x, 300), osm.Node(x, 650)}, {{"highway", "residential"}, {"name", lanes[k]}});
  }
  osm.Node(kRuralEast, 500, {{"place", "village"}, {"name", "Kilbride"}});
  // A city among its villages, each a pixel or two from the next at the
  // coarsest detail level: their labels cannot all stand. The city lies
  // east of them all (the label placement takes them west to east).
  for (int k = 0; k < kClusterVillages; ++k) {
    osm.Node(kCluster.x - 40 + 10 * k, kCluster.y + (k % 2 == 0 ? 20 : -20),
             {{"place", "village"}, {"name", "Village " + std::string(1, char('A' + k))}});
  }
  osm.Node(kCluster.x + 50, kCluster.y, {{"place", "city"}, {"name", kClusterCity}});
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

class ScalePlanTest : public testing::ExtractSuiteTest<ScalePlanTest> {
 public:
  static constexpr const char* kExtractName = "scales.osm";
  static std::string ExtractXml() { return ScalePlanXml(); }

 protected:

  // The map page at a level centred on a place, drawn with the labels the
  // program shows there (its factory map detail) or without labels.
  void ShowAt(uint8_t level, double x, double y, bool labels) {
    set_->ZoomToIndex(level);
    const TownLonLat g = TownToLonLat(x, y);
    CenterMapOn(g.lon, g.lat);
    ApplyZoomLevel();
    if (!labels) SetLabelsEnabled(0);
    mapimage::DrawMapSetImage(*set_);
  }

  // Street pixels a square centimetre of the view's part within `within`
  // (metres east and north of the town's centre: west, south, east, north),
  // labels off.
  double StreetDensity(uint8_t level, double x, double y, const double (&within)[4]) {
    ShowAt(level, x, y, false);
    const std::vector<uint32_t> image = mapimage::MapImageRgb();
    const TownLonLat sw = TownToLonLat(within[0], within[1]), ne = TownToLonLat(within[2], within[3]);
    size_t street = 0, pixels = 0;
    for (int py = 0; py < 384; ++py)
      for (int px = 0; px < 384; ++px) {
        const MapPoint m = set_->Transform->ScreenToMapD(px, py);
        if (m.X < sw.lon || m.X > ne.lon || -m.Y < sw.lat || -m.Y > ne.lat) continue;
        ++pixels;
        street += IsStreetPixel(image[size_t(py) * 384 + size_t(px)]) ? 1 : 0;
      }
    EXPECT_GT(pixels, 0u);
    return pixels == 0 ? 0 : double(street) / (double(pixels) / (kPixelsPerCm * kPixelsPerCm));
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

  // The texts of the labels placed in the view (street names aside).
  static std::set<std::string> PlacedLabels() {
    std::set<std::string> texts;
    LabelManager& manager = GetLabelManager();
    for (LabelList* list : {static_cast<LabelList*>(&manager), static_cast<LabelList*>(manager.Secondary())}) {
      for (uint32_t n = 0; n < list->Count(); ++n) {
        const LabelRecord& r = (*list)[n];
        if (r.Removed == 0 && uint8_t(r.Text[0]) != kDeferredTextMarker) texts.insert(r.Text);
      }
    }
    return texts;
  }
};

// The most street pixels a square centimetre of the map page: half of it,
// so that the ground between the streets stays readable.
constexpr double kMostStreetPixelsPerCm2 = kPixelsPerCm * kPixelsPerCm / 2;

// In the town (its grid's box) and in a view of the village with the
// rural road, at every level of the detail maps and the first of the base
// map's.
TEST_F(ScalePlanTest, StreetsCoverAtMostHalfOfTheViewAtEveryLevel) {
  Open();
  const double town[4] = {-kGridEdge, -kGridEdge, kGridEdge, kGridEdge};
  const double everywhere[4] = {-1e6, -1e6, 1e6, 1e6};
  for (uint8_t level = 1; level <= 9; ++level) {
    for (const auto& [what, x, y, within] : {std::tuple{"the town", 0.0, 40.0, &town},
                                             std::tuple{"the village", kRuralEast - 200, 400.0, &everywhere}}) {
      SCOPED_TRACE(::testing::Message() << what << ", level " << int(level));
      const double density = StreetDensity(level, x, y, *within);
      EXPECT_LE(density, kMostStreetPixelsPerCm2);
      // The streets are drawn: a street runs through the middle of each
      // view, the town's main road at every level of the detail maps.
      if (level <= 5 || (level <= 8 && std::string(what) == "the town")) {
        EXPECT_GT(density, 0);
      }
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
    if (level <= 5) {
      EXPECT_GE(streets, 4) << "named in the town's view:" << listed;
    }
    EXPECT_GE(roads, 1) << "named in the town's view:" << listed;
    const std::map<std::string, int> village = NamesInView(level, kRuralEast, 0);
    EXPECT_EQ(village.count("Valley Road"), 1u) << "the rural road is named";
  }
}

// The two carriageways of the dual carriageway are one road to the reader:
// from 450 ft to 1.2 mi their name stands in a view of them, and never
// twice side by side (once a stretch; along the road it may come again).
TEST_F(ScalePlanTest, ADualCarriagewayIsNamedOnceAStretch) {
  Open();
  for (uint8_t level = 4; level <= 7; ++level) {
    SCOPED_TRACE(::testing::Message() << "level " << int(level));
    ShowAt(level, 0, kDualNorth + kDualGap / 2, true);
    const StreetLabeler& streets = GetStreetLabeler();
    std::vector<LabelSegment> written;
    for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
      const StreetName& name = streets.Name(k);
      if (std::string(name.Text) != kDualName) continue;
      for (uint32_t j = 0; j < name.SegmentCount; ++j) written.push_back(name.Segments[j]);
    }
    EXPECT_GE(written.size(), 1u) << "the road is named";
    // The road runs east and west: two names side by side share columns.
    for (size_t a = 0; a < written.size(); ++a)
      for (size_t b = a + 1; b < written.size(); ++b) {
        const LabelSegment &p = written[a], &q = written[b];
        const bool shareColumns = std::max(std::min(p.X1, p.X2), std::min(q.X1, q.X2)) <=
                                  std::min(std::max(p.X1, p.X2), std::max(q.X1, q.X2));
        EXPECT_FALSE(shareColumns) << "names at x " << p.X1 << ".." << p.X2 << " and " << q.X1 << ".." << q.X2;
      }
  }
}

// Where place names compete for room a city's stands before its villages':
// at the detail maps' coarsest level and at the base map's levels, the
// view centred on a city among eight villages so close that their labels
// cannot all stand shows the city's name.
TEST_F(ScalePlanTest, ACitysNameStandsBeforeItsVillages) {
  Open();
  for (const uint8_t level : {8, 9, 10}) {
    SCOPED_TRACE(::testing::Message() << "level " << int(level));
    ShowAt(level, kCluster.x + 50, kCluster.y, true);
    const std::set<std::string> placed = PlacedLabels();
    int villages = 0;
    for (const std::string& text : placed) villages += text.rfind("Village ", 0) == 0 ? 1 : 0;
    std::string listed;
    for (const std::string& text : placed) listed += " \"" + text + "\"";
    EXPECT_EQ(placed.count(kClusterCity), 1u) << "placed:" << listed;
    EXPECT_LT(villages, kClusterVillages) << "the villages' names cannot all stand:" << listed;
  }
}

}  // namespace scale_plan_test
}  // namespace ostrel
