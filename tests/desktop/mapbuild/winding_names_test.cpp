// Names along winding lines of a built map: a street and a brook that wind
// back and forth, long straight stretches drawn from many short pieces
// (a point every 10 m) joined by tight bends (a point every 5 m), carry
// their names on their straight stretches at every level the street is
// drawn at, written whole in one row along the stretch, and none on a
// bend (a bend gentle at the scale may carry it along its curve). The map is built from an extract of its own and opened as the
// program's start-up opens it; the names are found in the map image by
// their glyphs in the map's label font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapimage/map_image.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/render/street_labeler.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/written_name.h"

namespace ostrel {
namespace winding_names_test {

using testing::OsmXmlText;
using testing::TownLonLat;
using testing::TownToLonLat;
using testing::WrittenName;

constexpr double kPi = 3.14159265358979323846;
// Three straight stretches of 700 m running east and west, 160 m apart,
// joined by half circles.
constexpr int kStraights = 3;
constexpr double kStraight = 700, kBendRadius = 80;
constexpr const char* kStreet = "Serpentine Road";
constexpr const char* kBrook = "Winding Brook";
// The brook winds the same way 1500 m south of the street.
constexpr double kBrookSouth = -1500;
// How far (pixels) a written name may leave its line: a quarter of a
// text's height.
constexpr double kOffTheLine = 3;

// The pixels from (x, y) to the nearest point of the screen line.
double PixelsFrom(double x, double y, const std::vector<MapImagePoint>& line) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double ax = line[i].x, ay = line[i].y, dx = line[i + 1].x - ax, dy = line[i + 1].y - ay;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 <= 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0);
    best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
  }
  return best;
}

// The winding line's points from (0, y0): a point every 10 m along each
// straight, every 5 m around each bend.
std::vector<std::pair<double, double>> Winding(double y0) {
  std::vector<std::pair<double, double>> points;
  for (int s = 0; s < kStraights; ++s) {
    const double y = y0 + 2 * kBendRadius * s;
    const bool east = s % 2 == 0;
    for (double d = 0; d < kStraight; d += 10) points.emplace_back(east ? d : kStraight - d, y);
    if (s + 1 == kStraights) {
      points.emplace_back(east ? kStraight : 0, y);
      break;
    }
    // The bend: a half circle north, on the side the straight ran to.
    const double cx = east ? kStraight : 0, cy = y + kBendRadius;
    const int steps = int(kPi * kBendRadius / 5);
    for (int k = 0; k < steps; ++k) {
      const double a = -kPi / 2 + kPi * k / steps;
      points.emplace_back(east ? cx + kBendRadius * std::cos(a) : cx - kBendRadius * std::cos(a),
                          cy + kBendRadius * std::sin(a));
    }
  }
  return points;
}

std::string WindingXml() {
  OsmXmlText osm;
  std::vector<int64_t> street, brook;
  for (const auto& [x, y] : Winding(0)) street.push_back(osm.Node(x, y));
  for (const auto& [x, y] : Winding(kBrookSouth)) brook.push_back(osm.Node(x, y));
  osm.Way(street, {{"highway", "residential"}, {"name", kStreet}});
  osm.Way(brook, {{"waterway", "stream"}, {"name", kBrook}});
  return osm.Text();
}

class WindingNamesTest : public testing::ExtractSuiteTest<WindingNamesTest> {
 public:
  static constexpr const char* kExtractName = "winding.osm";
  static std::string ExtractXml() { return WindingXml(); }

 protected:
  std::vector<uint32_t> ShowAt(uint8_t level, double x, double y) {
    set_->ZoomToIndex(level);
    const TownLonLat g = TownToLonLat(x, y);
    CenterMapOn(g.lon, g.lat);
    ApplyZoomLevel();
    mapimage::DrawMapSetImage(*set_);
    return mapimage::MapImageRgb();
  }
  MapImagePoint ToScreen(double x, double y) const {
    const TownLonLat g = TownToLonLat(x, y);
    return set_->Transform->MapToScreen(g.lon, -g.lat);
  }
};

// At each level the street is drawn at (its blocks to 100 ft, its runs at
// 450 ft and 0.20 mi), views centred on the middle of each straight
// stretch show the line's name whole; every place the labeller wrote it
// lies along the line, none across a bend.
TEST_F(WindingNamesTest, ALongWindingLinesNameStandsOnItsStraightStretchesAtEveryLevel) {
  Open();
  for (const auto& [name, y0] : {std::pair{kStreet, 0.0}, std::pair{kBrook, kBrookSouth}}) {
    for (uint8_t level = 1; level <= 5; ++level) {
      for (int s = 0; s < kStraights; ++s) {
        SCOPED_TRACE(::testing::Message() << name << ", level " << int(level) << ", straight " << s);
        const double y = y0 + 2 * kBendRadius * s;
        const std::vector<uint32_t> image = ShowAt(level, kStraight / 2, y);
        EXPECT_GE(WrittenName(name, MapLabelTextFont()).WholeIn(image, {0, 383, 0, 383}), 1) << "written whole";
        // Where the labeller put it in the view: along the line, the whole
        // width of the text within a few pixels of it (a straight stretch, or a curve
        // gentle at this scale), never across a bend.
        std::vector<MapImagePoint> drawn;
        for (const auto& [x, y] : Winding(y0)) drawn.push_back(ToScreen(x, y));
        const StreetLabeler& streets = GetStreetLabeler();
        int written = 0;
        for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
          const StreetName& n = streets.Name(k);
          if (std::string(n.Text) != name) continue;
          for (uint32_t j = 0; j < n.SegmentCount; ++j) {
            const LabelSegment& g = n.Segments[j];
            const int32_t mx = (g.X1 + g.X2) / 2, my = (g.Y1 + g.Y2) / 2;
            if (mx < 0 || my < 0 || mx > 383 || my > 383) continue;  // not in the view
            ++written;
            for (int t = 0; t <= 8; ++t) {
              const double px = g.X1 + (g.X2 - g.X1) * t / 8.0, py = g.Y1 + (g.Y2 - g.Y1) * t / 8.0;
              EXPECT_LE(PixelsFrom(px, py, drawn), kOffTheLine)
                  << "written from " << g.X1 << "," << g.Y1 << " to " << g.X2 << "," << g.Y2 << ", at " << t << "/8";
            }
          }
        }
        EXPECT_GE(written, 1);
      }
    }
  }
}

// A long winding line (a street's run joined from its ways, a river of
// a thousand points) offers its name only on the first 255 screen points
// of a line object (the map view's label point buffer), on its pieces from
// an odd point to the next. A street of ways of 1,000 nodes: straight
// reaches of 500 m, where its run's name stands, between winding ones of
// 1,500 m (a point every 15 m, 4 m to either side), 12 times. A view
// centred on any straight reach shows the name whole there. Before, the
// run was one object of 1,200 points and its name stood only on its first
// reaches; past 4,000 points its next object began at an odd point and
// offered the gaps beside the name's pieces.
constexpr const char* kLongRoad = "Long Road";
constexpr int kReaches = 12;
constexpr double kReach = 500, kWinding = 1500, kWindingStep = 15, kWindingSide = 4;
constexpr size_t kWayNodes = 1000;

double ReachStart(int r) { return r * (kReach + kWinding); }

std::string LongRoadXml() {
  OsmXmlText osm;
  std::vector<int64_t> road;
  for (int r = 0; r < kReaches; ++r) {
    const double x0 = ReachStart(r);
    for (double d = 0; d < kReach; d += 20) road.push_back(osm.Node(x0 + d, 0));
    int k = 0;
    for (double d = 0; d < kWinding; d += kWindingStep, ++k)
      road.push_back(osm.Node(x0 + kReach + d, k % 2 == 0 ? 0 : (k % 4 == 1 ? kWindingSide : -kWindingSide)));
  }
  road.push_back(osm.Node(ReachStart(kReaches), 0));
  // Ways of kWayNodes nodes, each beginning where the one before ends.
  for (size_t first = 0; first + 1 < road.size(); first += kWayNodes - 1) {
    const size_t last = std::min(road.size(), first + kWayNodes);
    osm.Way(std::vector<int64_t>(road.begin() + std::ptrdiff_t(first), road.begin() + std::ptrdiff_t(last)),
            {{"highway", "residential"}, {"name", kLongRoad}});
  }
  return osm.Text();
}

class LongLineNameTest : public testing::ExtractSuiteTest<LongLineNameTest> {
 public:
  static constexpr const char* kExtractName = "long_road.osm";
  static std::string ExtractXml() { return LongRoadXml(); }
};

TEST_F(LongLineNameTest, ALongWindingLinesNameStandsOnEveryStraightReachAlongIt) {
  Open();
  // About 103 points a reach and its winding: 255 points end in the third.
  for (const int reach : {1, 5, 11}) {
    SCOPED_TRACE(::testing::Message() << "the straight reach " << reach);
    set_->ZoomToIndex(5);
    const TownLonLat g = TownToLonLat(ReachStart(reach) + kReach / 2, 0);
    CenterMapOn(g.lon, g.lat);
    ApplyZoomLevel();
    mapimage::DrawMapSetImage(*set_);
    EXPECT_GE(WrittenName(kLongRoad, MapLabelTextFont()).WholeIn(mapimage::MapImageRgb(), {0, 383, 0, 383}), 1)
        << "written whole";
  }
}

}  // namespace winding_names_test
}  // namespace ostrel
