// Land cover of a built map on the map page at every zoom level: a wood
// with two clearings (a multipolygon's holes), farmland and an airfield,
// built from an extract of their own and opened as the program's start-up
// opens the maps. Every pixel well inside one of them shows its colour,
// and no pixel well inside a clearing shows the wood's, whether the detail
// maps draw (levels 1 to 8) or the base map alone (from level 9).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapimage/map_image.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/screen/map_update.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/display.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel {
namespace land_cover_test {

using testing::OsmXmlText;
using testing::TownLonLat;
using testing::TownToLonLat;

// The colours the maps give land cover as the screen shows them (five bits
// a channel): PAIL_GREEN (pale green, C0E0C0) for forest, PAIL_YELLOW
// (cream, F0F0C0) for farmland, DARK_GRAY for airfields, which the maps'
// areas draw black (the base map's as the detail maps').
constexpr uint32_t kForestGreen = 0xC6E7C6, kFarmlandCream = 0xF7F7C6, kAirfieldGrey = 0x000000;

// A rectangle in metres east and north of the town's centre.
struct Box {
  double x0, y0, x1, y1;
  // Whether the point lies inside, at least `margin` metres from every edge.
  bool Holds(double x, double y, double margin) const {
    return x > x0 + margin && x < x1 - margin && y > y0 + margin && y < y1 - margin;
  }
  // Whether the point lies within `margin` metres of the box (inside or out).
  bool Touches(double x, double y, double margin) const {
    return x > x0 - margin && x < x1 + margin && y > y0 - margin && y < y1 + margin;
  }
};

// A wood with two clearings between an airfield (west) and farmland
// (east), of a size and a place.
struct Land {
  Box wood, clearings[2], farmland, airfield;
};
constexpr Box Scaled(Box b, double scale, double north) {
  return {b.x0 * scale, b.y0 * scale + north, b.x1 * scale, b.y1 * scale + north};
}
constexpr Land LandOf(double scale, double north) {
  return {Scaled({-600, -600, 600, 600}, scale, north),
          {Scaled({-400, -250, -100, 250}, scale, north), Scaled({100, -250, 400, 250}, scale, north)},
          Scaled({800, -600, 1400, 600}, scale, north),
          Scaled({-1400, -600, -800, 600}, scale, north)};
}
// Two of them: one of 1.2 km for the detail maps' levels, and one eight
// times larger 40 km north for the base map's, where the small one's
// insides are a pixel or two (the closest levels draw the large one's far
// corners tens of thousands of pixels out, past what the map's fill
// draws exactly).
constexpr Land kLands[2] = {LandOf(1, 0), LandOf(8, 40000)};

// The extract: each wood as a multipolygon of an outer way and two inner
// ones, the farmland and the airfield as closed ways, and a street south
// and north of each land, as where a town's streets run past a wood: the
// detail maps then cover the land.
std::string LandXml() {
  OsmXmlText osm;
  for (const Land& land : kLands) {
    const Box& w = land.wood;
    const int64_t outer = osm.Rectangle(w.x0, w.y0, w.x1, w.y1, {});
    std::vector<std::pair<int64_t, std::string>> members{{outer, "outer"}};
    for (const Box& c : land.clearings) members.push_back({osm.Rectangle(c.x0, c.y0, c.x1, c.y1, {}), "inner"});
    osm.Relation(members, {{"type", "multipolygon"}, {"natural", "wood"}, {"name", "Two Clearings Wood"}});
    const Box& f = land.farmland;
    osm.Rectangle(f.x0, f.y0, f.x1, f.y1, {{"landuse", "farmland"}});
    const Box& a = land.airfield;
    osm.Rectangle(a.x0, a.y0, a.x1, a.y1, {{"aeroway", "aerodrome"}, {"name", "Field Airfield"}});
    const double gap = (w.x1 - w.x0) / 12;
    for (const double y : {w.y0 - gap, w.y1 + gap}) {
      osm.Way({osm.Node(a.x0, y), osm.Node(f.x1, y)}, {{"highway", "residential"}, {"name", "Edge St"}});
    }
  }
  return osm.Text();
}

// Metres east and north of the town's centre of a map point (longitude,
// negated latitude): TownToLonLat undone, locally linear.
void MetresOf(const MapPoint& p, double& x, double& y) {
  const TownLonLat origin = TownToLonLat(0, 0), east = TownToLonLat(1000, 0), north = TownToLonLat(0, 1000);
  x = (p.X - origin.lon) / (east.lon - origin.lon) * 1000;
  y = (-p.Y - origin.lat) / (north.lat - origin.lat) * 1000;
}

class LandCoverTest : public testing::ExtractSuiteTest<LandCoverTest> {
 public:
  static constexpr const char* kExtractName = "land.osm";
  static std::string ExtractXml() { return LandXml(); }

 protected:

  // The map page at a level centred on a place, drawn without labels.
  void ShowAt(uint8_t level, double x, double y) {
    set_->ZoomToIndex(level);
    const TownLonLat g = TownToLonLat(x, y);
    CenterMapOn(g.lon, g.lat);
    ApplyZoomLevel();
    SetLabelsEnabled(0);
    mapimage::DrawMapSetImage(*set_);
  }
};

// What the pixels well inside a kind of land show at one level.
struct Tally {
  int pixels = 0;  // pixels at least two pixels inside
  int coloured = 0;  // of them, in the colour looked for
  std::string first;  // the first few that are not as wanted
  void Add(bool wanted, int x, int y, uint32_t rgb) {
    ++pixels;
    coloured += wanted;
    if (!wanted && first.size() < 120) {
      char text[40];
      std::snprintf(text, sizeof text, " (%d,%d)=%06X", x, y, rgb);
      first += text;
    }
  }
};

TEST_F(LandCoverTest, ForestFarmlandAndAirfieldsShowAtEveryLevelWithTheWoodsClearings) {
  Open();
  // Views on an edge between two kinds, so that at the closest levels both
  // sides are in the image: a clearing and the wood, the farmland's west
  // edge, the airfield's east edge; of the small land at the detail maps'
  // levels, of the large one beyond.
  int levelsWithWood = 0, levelsWithClearings = 0;
  for (uint8_t level = 1; level <= 17; ++level) {
    SCOPED_TRACE(::testing::Message() << "level " << int(level));
    const Land& land = kLands[level <= 8 ? 0 : 1];
    const double middle = (land.wood.y0 + land.wood.y1) / 2;
    const double views[3][2] = {
        {land.clearings[0].x1, middle}, {land.farmland.x0, middle}, {land.airfield.x1, middle}};
    Tally wood, clearing, farmland, airfield;
    for (const auto& view : views) {
      ShowAt(level, view[0], view[1]);
      const std::vector<uint32_t> image = mapimage::MapImageRgb();
      ASSERT_EQ(image.size(), 384u * 384u);
      const MapTransform& t = *set_->Transform;
      // Two pixels, in metres: no pixel this close to an edge is judged.
      double ax = 0, ay = 0, bx = 0, by = 0;
      MetresOf(t.ScreenToMapD(0, 0), ax, ay);
      MetresOf(t.ScreenToMapD(1, 0), bx, by);
      const double margin = 2 * std::hypot(bx - ax, by - ay);
      // The image's outermost rows and columns are left out too: an area
      // that runs on past the view is not filled along its sides.
      for (int py = 2; py < 382; ++py)
        for (int px = 2; px < 382; ++px) {
          double x = 0, y = 0;
          MetresOf(t.ScreenToMapD(px, py), x, y);
          const uint32_t rgb = image[size_t(py) * 384 + size_t(px)];
          for (const Land& l : kLands) {
            const bool inClearing = l.clearings[0].Holds(x, y, margin) || l.clearings[1].Holds(x, y, margin);
            const bool nearClearing = l.clearings[0].Touches(x, y, margin) || l.clearings[1].Touches(x, y, margin);
            if (inClearing) clearing.Add(rgb != kForestGreen, px, py, rgb);
            if (l.wood.Holds(x, y, margin) && !nearClearing) wood.Add(rgb == kForestGreen, px, py, rgb);
            if (l.farmland.Holds(x, y, margin)) farmland.Add(rgb == kFarmlandCream, px, py, rgb);
            if (l.airfield.Holds(x, y, margin)) airfield.Add(rgb == kAirfieldGrey, px, py, rgb);
          }
        }
    }
    EXPECT_EQ(wood.coloured, wood.pixels) << "pixels of the wood not in its green:" << wood.first;
    EXPECT_EQ(clearing.coloured, clearing.pixels) << "pixels of a clearing in the wood's green:" << clearing.first;
    EXPECT_EQ(farmland.coloured, farmland.pixels) << "pixels of the farmland not cream:" << farmland.first;
    EXPECT_EQ(airfield.coloured, airfield.pixels) << "pixels of the airfield not grey:" << airfield.first;
    levelsWithWood += wood.pixels > 0 && farmland.pixels > 0 && airfield.pixels > 0;
    levelsWithClearings += clearing.pixels > 0;
  }
  // The wood's parts and its clearings are judged wherever they span more
  // than four pixels: from the closest level out past the detail maps'
  // last (8).
  EXPECT_GE(levelsWithWood, 11);
  EXPECT_GE(levelsWithClearings, 11);
}

}  // namespace land_cover_test
}  // namespace ostrel
