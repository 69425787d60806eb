// The elevation layer: selecting a scale by zoom level, elevations at a
// point (through the transform's link) and along a line, and the contour
// step and base of the selected scale.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "tests/mapview/topo_fixture.h"

namespace ostrel {
namespace {

using mapwrite::ElevationTile;
using mapwrite::IniWriter;
using testing::OneScaleIni;
using testing::PlaneTile;
using testing::SampleLatitude;
using testing::SampleLongitude;
using testing::TileFile;

// Heights of the scale's samples: a plane.
double Plane(double x, double y) { return 100 + 2 * x + 3 * y; }

// The four tiles cover scale samples 128..383 both ways and follow one plane, so heights run on
// across tile edges. The multiplier goes only into the file header: samples stay Plane(x, y) and
// heights read back are multiplier times that.
std::string PlaneFile(uint16_t multiplier = 1, bool holeAt11 = false) {
  return TileFile(
      2, 2,
      [&](int c, int r) -> std::optional<ElevationTile> {
        // File tile (1, 1) counts from 0; it is scale tile (2, 2), samples 256..383 both ways.
        if (holeAt11 && c == 1 && r == 1) return std::nullopt;
        return PlaneTile(c, r, [](int x, int y) { return int(Plane(x, y)); });
      },
      0, 0, multiplier);
}

class TopoLayerTest : public testing::TopoTest {
 protected:
  // Mounting replaces the containers of an earlier call. The layer keeps working with the
  // fixture's transform_, so a test can call View afterwards and then SelectScale. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<TopoLayer> Layer(const std::string& ini, const std::string& file) {
    EXPECT_TRUE(Mount(ini, {{"t.blx", file}}));
    auto layer = std::make_unique<TopoLayer>(&transform_, nullptr);
    EXPECT_TRUE(layer->HasData());
    return layer;
  }
  // The scale sample position under an image point, by the transform.
  void SampleAt(int32_t sx, int32_t sy, double& x, double& y) {
    const MapPoint m = transform_.ScreenToMap(sx, sy);
    // The inverse of SampleLongitude and SampleLatitude. Map Y grows southward, hence the minus
    // sign before the latitude is compared.
    x = (m.X - SampleLongitude(0)) / testing::kSpacing;
    y = (-m.Y - SampleLatitude(0)) / testing::kSpacing;
  }
};

TEST_F(TopoLayerTest, ElevationAtTheCursorFollowsTheData) {
  auto layer = Layer(OneScaleIni().Text(), PlaneFile());
  // At 2 pixels per sample the 384-pixel image spans samples 155..346.5 across and 164.25..355.75
  // up: inside the data everywhere, and over the tile edge at 256 on both axes.
  View(2.0, 250.5, 260.25);
  layer->SelectScale(5);
  ASSERT_EQ(transform_.ElevationLayer, layer.get());
  // Mesh fractions are 64ths of a 10-pixel (5-sample) step: a plane of
  // slopes 2 and 3 per sample is met within (2 + 3) x 5 / 64 m.
  const double tolerance = 5.0 * 5 / 64 + 0.01;
  const int32_t points[][2] = {{191, 191}, {0, 0}, {383, 383}, {17, 300}, {250, 3}, {100, 101}};
  for (const auto& p : points) {
    SCOPED_TRACE(::testing::Message() << p[0] << "," << p[1]);
    int32_t sample[2];
    ASSERT_EQ(transform_.ElevationAtScreenPoint(p[0], p[1], sample), 1);
    double x, y;
    SampleAt(p[0], p[1], x, y);
    // Sample positions are fixed point with 12 fraction bits, so 250.5 is 1026048. One unit of
    // rounding is allowed, plus floating-point noise.
    EXPECT_NEAR(sample[0] / 4096.0, x, 1.0 / 4096 + 1e-9);
    EXPECT_NEAR(sample[1] / 4096.0, y, 1.0 / 4096 + 1e-9);
    double metres = 0;
    ASSERT_EQ(layer->ElevationAt(sample, metres), 1);
    EXPECT_NEAR(metres, Plane(x, y), tolerance);
  }
  // Outside the files (west of sample 128): no data.
  const int32_t west[2] = {100 * 4096, 200 * 4096};
  double metres = 0;
  EXPECT_EQ(layer->ElevationAt(west, metres), 0);
  // A zoom level no scale serves: the transform is detached, no elevation.
  layer->SelectScale(4);
  EXPECT_EQ(transform_.ElevationLayer, nullptr);
  int32_t sample[2];
  EXPECT_EQ(transform_.ElevationAtScreenPoint(191, 191, sample), 0);
  // This position lies within the file's samples, so the 0 can only come from having no scale
  // selected, not from missing data.
  const int32_t inside[2] = {250 * 4096, 260 * 4096};
  EXPECT_EQ(layer->ElevationAt(inside, metres), 0);
  EXPECT_EQ(layer->IsShown(), 0);
}

TEST_F(TopoLayerTest, ElevationsAlongALine) {
  // No View or SelectScale follows: the profile takes its scale as an argument and longitude,
  // latitude pairs as points.
  auto layer = Layer(OneScaleIni().Text(), PlaneFile());
  auto at = [](double x, double y) { return std::pair{SampleLongitude(x), SampleLatitude(y)}; };
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> samples;  // scale sample positions
    int result;
  } cases[] = {
      {"inside", {{130.5, 140.25}, {200, 300}, {382.5, 382.5}, {300.75, 129.125}}, kProfileAllData},
      // Sample x 255 is tile 1's last column: its eastern corners are tile
      // 2's first column.
      {"a tile's last column", {{255.5, 200.5}, {255, 255}, {255.9, 255.9}}, kProfileAllData},
      {"partly outside", {{200, 200}, {50, 200}, {383.5, 200}, {200, 90}}, kProfileSomeData},
      {"all outside", {{20, 30}, {500, 500}}, kProfileNoData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> points;
    for (auto [x, y] : c.samples) {
      auto [lon, lat] = at(x, y);
      points.push_back(lon);
      points.push_back(lat);
    }
    // The plane reaches at most 2015 within the data, so an entry left unwritten keeps 12345 and
    // fails the checks below.
    std::vector<int16_t> out(c.samples.size(), 12345);
    EXPECT_EQ(layer->ElevationsAlongLine(points.data(), uint32_t(c.samples.size()), out.data(), 0), c.result);
    for (size_t i = 0; i < c.samples.size(); ++i) {
      const auto [x, y] = c.samples[i];
      // All four corners must lie in the file's samples 128..383.
      const bool inside = x >= 128 && y >= 128 && std::floor(x) + 1 <= 383 && std::floor(y) + 1 <= 383;
      // For example x = 382.5 needs columns 382 and 383 and has data, while 383.5 needs column 384
      // and has none.
      if (!inside) {
        EXPECT_EQ(out[i], kNoElevation) << i;
      } else {
        // Results are whole metres and the plane is not: at (130.5, 140.25) it is 781.75, so both
        // 781 and 782 pass.
        EXPECT_NEAR(out[i], Plane(x, y), 1.0) << i;
      }
    }
  }
  const double one[2] = {SampleLongitude(200), SampleLatitude(200)};
  int16_t out = 0;
  EXPECT_EQ(layer->ElevationsAlongLine(one, 1, &out, 1), kProfileFailed) << "no scale 1";
  EXPECT_EQ(layer->ElevationsAlongLine(one, 1, &out, -1), kProfileFailed);
  // Neither the successful profiles nor the two failed ones may leave the tile cache pinned.
  EXPECT_FALSE(TileCachePinned());
}

TEST_F(TopoLayerTest, ProfilesWithAMultiplierKeepNoData) {
  auto layer = Layer(OneScaleIni().Text(), PlaneFile(2, true));
  // The second point has corners at 255 and 256 on each axis. Only corner (256, 256) falls in the
  // hole, yet that one is enough to make the whole point no data.
  const double points[] = {SampleLongitude(200.5), SampleLatitude(200.5),   // tile (1, 1)
                           SampleLongitude(255.5), SampleLatitude(255.5),   // a corner in tile (2, 2): no data
                           SampleLongitude(300), SampleLatitude(300)};      // tile (2, 2)
  int16_t out[3];
  EXPECT_EQ(layer->ElevationsAlongLine(points, 3, out, 0), kProfileSomeData);
  // 2 x 1102.5 = 2205 m; the tolerance of 2 is one stored unit after multiplying. The no-data
  // value below must come back unmultiplied.
  EXPECT_NEAR(out[0], 2 * Plane(200.5, 200.5), 2.0);
  EXPECT_EQ(out[1], kNoElevation);
  EXPECT_EQ(out[2], kNoElevation);
}

TEST_F(TopoLayerTest, ContourStepAndBase) {
  // The plane's lowest sample is 740 (at 128, 128).
  struct Case {
    // Params hold the step in metres, the step in feet and the label spacing; units 2 takes the
    // first, 0 and 1 the second. Steps are in 1/4096 m: 20 m is 81920, 50 ft is 50 x 0.3048 x 4096
    // = 62423. Level 0 is a multiple of five steps: 740 m gives 700 m. A negative lowest goes one
    // multiple further down, so -7 gives -100 and -200 gives -300. The base lies a hundredth of a
    // step below level 0.
    const char* name;
    std::string params;
    int32_t units;
    uint16_t multiplier;
    // Empty leaves the lowest sample to the file writer, which takes it from the tile.
    std::optional<int16_t> lowest;
    std::string autoStep;
    int32_t s, base, level0, labelSpacing;
  } cases[] = {
      {"metres", "20 50 3", 2, 1, {}, "1", 81920, 2867200 - 819, 2867200, 3},
      {"feet", "20 50 0", 1, 1, {}, "1", 62423, 2809035 - 624, 2809035, 0},
      {"feet of 1024 and more", "20 2000 1", 0, 1, {}, "1", (2000 * 39950) >> 5, -((2000 * 39950) >> 5) / 100, 0, 1},
      {"fixed 100 m", "20 50 3", 2, 1, {}, "0", 409600, 2048000 - 4096, 2048000, 3},
      {"negative lowest on a multiple", "20 50 3", 2, 1, int16_t(-200), "1", 81920, -1228800 - 819, -1228800, 3},
      {"negative lowest", "20 50 3", 2, 1, int16_t(-7), "1", 81920, -409600 - 819, -409600, 3},
      // Multiplier 2: s = step / 2 and the base from lowest / 2 (740 samples).
      {"multiplier 2", "20 50 3", 2, 2, {}, "1", 40960, 2867200 - 409, 2 * 2867200, 3},
      {"step 0", "0 0 0", 2, 1, {}, "1", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSetting(setting::DistanceUnits, c.units);
    mapwrite::ElevationFileSpec spec;
    spec.firstColumn = testing::kColumn;
    spec.firstRow = testing::kRow;
    spec.spacingLongitude = spec.spacingLatitude = testing::kSpacing;
    spec.multiplier = c.multiplier;
    spec.lowest = c.lowest;
    spec.tiles.resize(1);
    spec.tiles[0].samples = PlaneTile(0, 0, [](int x, int y) { return int(Plane(x, y)); });
    // The std::string makes this compare characters; two char pointers would compare addresses.
    if (c.name == std::string("feet of 1024 and more")) spec.lowest = 0;
    IniWriter ini = OneScaleIni("t.blx", c.params);
    ini.Key("auto_step", c.autoStep);
    auto layer = Layer(ini.Text(), mapwrite::WriteElevationFile(spec).bytes);
    View(1.0, 200, 200);
    layer->SelectScale(5);
    EXPECT_EQ(layer->Mesh().ContourStep, c.s);
    EXPECT_EQ(layer->Mesh().ContourBase, c.base);
    EXPECT_EQ(layer->Level0Elevation(), c.level0);
    EXPECT_EQ(layer->LabelsAllowed(), c.labelSpacing != 0);
  }
}

TEST_F(TopoLayerTest, TheMapSetOwnsTheLayerAndItsZoomLevel) {
  // Six parameters make two lines, so from lower index 6 the scale serves zoom levels 6 and 7, and
  // level 8 has none.
  ASSERT_TRUE(Mount(OneScaleIni("t.blx", "20 50 3 10 30 2", "4 4 16 64", 6).Text(), {{"t.blx", PlaneFile()}}));
  MapSet set;
  set.Transform = new MapTransform();
  ResetMapTransform(*set.Transform);
  set.Transform->SetScaleAndCentre(191, 191, SampleLongitude(256), -SampleLatitude(256), 1200, 0);
  // The layer is tied to the set's own transform, not to the fixture's transform_, so View would
  // have no effect here.
  set.ElevationLayer = new TopoLayer(set.Transform, nullptr);
  SetCurrentMapSet(&set);
  EXPECT_EQ(HasTopoLayer(), 1);
  EXPECT_EQ(IsTopoLayerShown(), 0);
  WriteSetting(setting::DistanceUnits, 2);
  set.Scales.SetCurrentIndex(7);
  EXPECT_EQ(GetZoomLevel(), 7);
  // The layer picks its scale in this call, from the current index set above.
  set.ElevationLayer->OnZoomChanged({0, 0, 383, 383});
  EXPECT_EQ(set.Transform->ElevationLayer, set.ElevationLayer);
  EXPECT_EQ(set.ElevationLayer->Mesh().ContourStep, 10 * 4096) << "the second parameter line";
  set.Scales.SetCurrentIndex(8);
  set.ElevationLayer->OnZoomChanged({0, 0, 383, 383});
  EXPECT_EQ(set.Transform->ElevationLayer, nullptr);
  // The set is a local variable, so the global pointer to it must be cleared before it goes out of
  // scope.
  SetCurrentMapSet(nullptr);
}

}  // namespace
}  // namespace ostrel
