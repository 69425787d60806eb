// The points of interest's rank over a whole view of a built map: where a
// bus station's icon and a shop's would meet, the station's stands,
// whichever of the map's index cells either lies in. The builder writes
// the higher rank first only within a cell; the map view ranks the icons
// of the whole view by the order the map lists its categories' icons in.
// Rows of pairs (a station and a shop 80 m east or west of it) with their
// pairs shifted from row to row, so that some pair straddles every edge
// between index cells that crosses the rows, each way round.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "desktop/mapimage/map_image.h"
#include "desktop/osm/osm_model.h"
#include "mapview/render/icon_placement.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "tests/desktop/mapbuild/built_set_fixture.h"
#include "tests/desktop/osm/osm_town_fixture.h"

namespace ostrel {
namespace icon_rank_test {

using testing::OsmXmlText;
using testing::TownLonLat;
using testing::TownToLonLat;

// Pairs every 200 m along a row, the shop 80 m from its station (14
// pixels at 0.20 mi, where two icons 19 pixels apart or less meet); rows
// 150 m apart, each shifted 50 m east of the one before, four rows with
// the shop east of the station and four with it west.
constexpr int kRows = 8, kPairsPerRow = 8;
constexpr double kPairStep = 200, kPairGap = 80, kRowStep = 150, kRowShift = 50;
// 0.20 mi: the points of interest are drawn, their names are not.
constexpr uint8_t kLevel = 5;

struct Pair {
  double stationX, shopX, y;
};

std::vector<Pair> Pairs() {
  std::vector<Pair> pairs;
  for (int r = 0; r < kRows; ++r) {
    const double y = -kRowStep * (kRows - 1) / 2 + kRowStep * r;
    const double east = r < kRows / 2 ? kPairGap : -kPairGap;
    for (int k = 0; k < kPairsPerRow; ++k) {
      const double x = -800 + kPairStep * k + kRowShift * (r % (kRows / 2));
      pairs.push_back({x, x + east, y});
    }
  }
  return pairs;
}

// The pairs, and a street far west of them (a map needs one).
std::string PairsXml() {
  OsmXmlText osm;
  int n = 0;
  for (const Pair& p : Pairs()) {
    osm.Node(p.shopX, p.y, {{"shop", "bakery"}, {"name", "Bakery " + std::to_string(n)}});
    osm.Node(p.stationX, p.y, {{"amenity", "bus_station"}, {"name", "Stop " + std::to_string(n)}});
    ++n;
  }
  osm.Way({osm.Node(-4000, -2000), osm.Node(-3000, -2000)}, {{"highway", "residential"}, {"name", "Far Road"}});
  return osm.Text();
}

class IconRankTest : public testing::ExtractSuiteTest<IconRankTest> {
 public:
  static constexpr const char* kExtractName = "pairs.osm";
  static std::string ExtractXml() { return PairsXml(); }
};

TEST_F(IconRankTest, AStationsIconStandsWhereAShopsWouldMeetItInAnyIndexCell) {
  Open();
  set_->ZoomToIndex(kLevel);
  CenterMapOn(TownToLonLat(0, 0).lon, TownToLonLat(0, 0).lat);
  ApplyZoomLevel();
  mapimage::DrawMapSetImage(*set_);

  const uint16_t station = uint16_t(desktop::PoiCategory::kTransport) + 1;
  const uint16_t shop = uint16_t(desktop::PoiCategory::kShops) + 1;
  const IconPlacer& icons = GetIconPlacer();
  std::set<std::pair<int32_t, int32_t>> keptStations, keptShops;
  size_t stations = 0, shops = 0;
  for (size_t n = 0; n < icons.Count(); ++n) {
    const QueuedIcon& icon = icons.Icon(n);
    (icon.index == station ? stations : shops) += 1;
    if (icon.kept) (icon.index == station ? keptStations : keptShops).insert({icon.at.x, icon.at.y});
  }
  const size_t pairs = Pairs().size();
  ASSERT_EQ(stations, pairs) << "every station offered in the view";
  ASSERT_EQ(shops, pairs) << "every shop offered in the view";
  // Every station stands; no shop does (each lies on its station's
  // clear ring).
  EXPECT_EQ(keptStations.size(), pairs);
  EXPECT_EQ(keptShops.size(), 0u);
  // And each drawn where its pair is. The map gave some shop before the
  // station it meets (the two in index cells drawn in that order): the
  // order drawn alone would have kept the shop.
  const auto offered = [&](double x, double y, uint16_t index) {
    const TownLonLat g = TownToLonLat(x, y);
    const MapImagePoint at = set_->Transform->MapToScreen(g.lon, -g.lat);
    for (size_t n = 0; n < icons.Count(); ++n) {
      const QueuedIcon& icon = icons.Icon(n);
      if (icon.index == index && std::abs(icon.at.x - at.x) <= 2 && std::abs(icon.at.y - at.y) <= 2) return n;
    }
    return icons.Count();
  };
  size_t shopFirst = 0;
  for (const Pair& p : Pairs()) {
    const size_t s = offered(p.stationX, p.y, station), b = offered(p.shopX, p.y, shop);
    ASSERT_LT(s, icons.Count()) << "the station at " << p.stationX << ", " << p.y << " m";
    ASSERT_LT(b, icons.Count()) << "the shop at " << p.shopX << ", " << p.y << " m";
    EXPECT_TRUE(icons.Icon(s).kept) << "the station at " << p.stationX << ", " << p.y << " m";
    shopFirst += b < s ? 1 : 0;
  }
  EXPECT_GT(shopFirst, 0u) << "no shop came before its station: the view crosses no edge between index cells";
}

}  // namespace icon_rank_test
}  // namespace ostrel
