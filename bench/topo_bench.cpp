// The elevation layer's hot paths: tiles decoded per second (from symbols,
// coded and raw bands, and from stored data), the height grid's full set-up
// against a scroll after a one-step pan, the contours of one view drawn into
// the real canvas, and a 200-point profile.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "frame/storage/storage_files.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/topo/topo_layer.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "tests/mapview/topo_fixture.h"
#include "tests/support/container_mount.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/elevation_tile_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;

// The suite fixtures of the elevation layer (the tile grid's origin and
// spacing, the scale's ini, the tile files).
namespace testing = ostrel::testing;
using testing::kSpacing;

// 4 x 4 tiles of hills.
std::string HillsFile() {
  // The last argument runs from 0 to 15 row by row, so no two tiles share it; column 2 of row 1
  // gets 6.
  return testing::TileFile(4, 4, [](int c, int r) { return mapwrite::SmoothTile(1500, 900, r * 4 + c); });
}

// Encodes one tile before the loop and decodes it again and again into the same buffers, so
// neither encoding nor allocation is timed. Both callers use the same tile and differ only in the
// band coding, which makes their figures comparable.
void DecodeSymbols(benchmark::State& state, mapwrite::BandCoding coding) {
  SetupTileBands(128, 128);
  const std::string symbols =
      mapwrite::EncodeTileSymbols(mapwrite::SmoothTile(1500, 900, 3), mapwrite::TileCoding::All(coding));
  std::vector<int16_t> work(kTileWorkSamples), tile(kElevationTileSamples);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeTile(reinterpret_cast<const uint8_t*>(symbols.data()), symbols.size(),
                                        tile.data(), work.data()));
  }
  // One tile per iteration, so items per second are tiles per second.
  state.SetItemsProcessed(state.iterations());
  state.counters["symbol bytes"] = double(symbols.size());
}
void BM_DecodeTileCoded(benchmark::State& state) { DecodeSymbols(state, mapwrite::BandCoding::kCoded); }
void BM_DecodeTileRaw(benchmark::State& state) { DecodeSymbols(state, mapwrite::BandCoding::kRaw); }
BENCHMARK(BM_DecodeTileCoded);
BENCHMARK(BM_DecodeTileRaw);

// Times both stages of a stored tile: the prefix code is undone into symbols, then these are
// decoded into samples. out is exactly as large as the symbols were before encoding, and the
// second stage is given the n that the first returns.
void BM_DecodeStoredTile(benchmark::State& state) {
  SetupTileBands(128, 128);
  const std::string symbols = mapwrite::EncodeTileSymbols(mapwrite::SmoothTile(1500, 900, 3));
  const std::string stored = mapwrite::EncodePrefixCode(symbols);
  std::vector<uint8_t> out(symbols.size());
  std::vector<int16_t> work(kTileWorkSamples), tile(kElevationTileSamples);
  for (auto _ : state) {
    const size_t n =
        DecodeTileSymbols(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), out.data(), out.size());
    benchmark::DoNotOptimize(DecodeTile(out.data(), n, tile.data(), work.data()));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["stored bytes"] = double(stored.size());
}
BENCHMARK(BM_DecodeStoredTile);

// A scale of 4 x 4 tiles of hills in a map container, the canvas, and a
// transform of 2 pixels per sample over the middle of the data.
struct Scene {
  Scene() {
    storage::SetDeviceRoot(root.Path());
    ResetSettingsToFactory();
    WriteSetting(setting::DistanceUnits, int32_t{2});
    const mapwrite::IniWriter ini = testing::OneScaleIni("t.blx", "20 50 3", "16 16 32 64");
    const std::string container = mapwrite::ContainerWriter()
                                      .Add("topo3d.ini", ini.Text())
                                      .Add("t.blx", HillsFile())
                                      .SetCapacity(8)
                                      .Bytes();
    testing::MountContainerBytes(root, "t.vkx", container);
    GetMapCanvas().Create(&display);
    InitDrawingState();
    BuildColorMap();
    ResetMapTransform(transform);
    Centre(320);
    layer = std::make_unique<TopoLayer>(&transform, nullptr);
    layer->SelectScale(5);
  }
  void Centre(double sample) {
    const double lon = testing::SampleLongitude(sample);
    const double lat = testing::SampleLatitude(sample);
    // At 2 pixels per sample, the 384-pixel square that BM_DrawContours draws covers 192 samples
    // each way, the same side as in View. Pixel 191 is its middle. Latitude goes in negated.
    transform.SetScaleAndCentre(191, 191, lon, -lat, 2.0 / kSpacing, 0);
  }
  testing::TestRoot root;
  gui::GuiDisplay display;
  MapTransform transform;
  // Built with a pointer to transform; being declared last, it is destroyed first, while transform
  // and display still exist.
  std::unique_ptr<TopoLayer> layer;
};

// Built on the first call and then shared. The benchmarks call it before their loops, so its
// set-up is not timed, and each finds the layer and grid as the previous one left them.
Scene& GetScene() {
  static Scene scene;
  return scene;
}

// Positions and lengths are in 1/4096 of a sample: x = 230 becomes 942080 and the side of 192
// samples 786432. The product is formed in 64 bits but must fit in 32.
SampleParallelogram View(int64_t x, int64_t y) { return {int32_t(x * 4096), int32_t(y * 4096), 192 * 4096, 0, 0, 192 * 4096}; }

void BM_GridSetup(benchmark::State& state) {
  HeightGrid& grid = GetScene().layer->Grid();
  for (auto _ : state) benchmark::DoNotOptimize(grid.Setup(View(230, 230)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridSetup);

// Rightwards the new x reduces to grid.X1 - 192, leftwards to grid.X0. With X1 at 430, for
// example, x would go from 230 to 238. Setup runs before the loop at the same starting x, so the
// first Scroll has a grid to move.
void BM_GridScrollOneStep(benchmark::State& state) {
  HeightGrid& grid = GetScene().layer->Grid();
  grid.Setup(View(230, 230));
  int64_t x = 230;
  int step = 1;
  for (auto _ : state) {
    // The view's edge reaches the grid's: one step towards it.
    x = step > 0 ? x + (grid.X1 - (x + 192)) : x - (x - grid.X0);
    benchmark::DoNotOptimize(grid.Scroll(View(x, 230)));
    // Turns back above 300 or below 200 and otherwise keeps its direction, so the view sweeps to
    // and fro instead of running off the tiles.
    step = (x > 300) ? -1 : (x < 200 ? 1 : step);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridScrollOneStep);

void BM_DrawContours(benchmark::State& state) {
  Scene& scene = GetScene();
  scene.layer->SelectScale(5);
  for (auto _ : state) benchmark::DoNotOptimize(scene.layer->DrawContours({0, 0, 383, 383}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawContours);

void BM_ElevationsAlongLine200(benchmark::State& state) {
  Scene& scene = GetScene();
  std::vector<double> points;
  // Each point is a longitude and a latitude, so 200 points are 400 doubles, from sample (140,
  // 150) to (438.5, 388.8). The fractional steps put many of them between samples.
  for (int i = 0; i < 200; ++i) {
    points.push_back(testing::SampleLongitude(140 + 1.5 * i));
    points.push_back(testing::SampleLatitude(150 + 1.2 * i));
  }
  std::vector<int16_t> out(200);
  for (auto _ : state) benchmark::DoNotOptimize(scene.layer->ElevationsAlongLine(points.data(), 200, out.data(), 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ElevationsAlongLine200);

}  // namespace

BENCHMARK_MAIN();
