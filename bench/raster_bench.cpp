// Drawing the raster map layer: the map window over a 1000 x 1000 RGB
// GeoTIFF (made with GDAL's tools on first use) at 0.125, 1 and 8 image
// pixels per raster pixel, the raster's outline included.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/raster_view.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/raster/raster_layer.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "tests/support/geotiff_writer.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;

// The device root with the raster opened, the canvas and a map set; made once.
bool Prepare() {
  static bool ready = [] {
    static testing::TestRoot root;
    storage::SetDeviceRoot(root.Path());
    ResetSettingsToFactory();
    testing::GeoTiffSpec spec;
    spec.width = spec.height = 1000;
    spec.bands = testing::GeoTiffBands::kRgb;
    spec.geoTransform = testing::NorthUpDegrees(10, 50.5, 0.001);
    spec.pixel = [](int x, int y, uint8_t* v) { testing::FillPattern(x, y, v, 3); };
    if (!testing::WriteGeoTiff(root.Internal() / "bench.tif", spec)) return false;
    bench::PrepareMapView();
    return GetRasterLayer().Open("DaVadero\\bench.tif") == 1;
  }();
  return ready;
}

// state.range(0): image pixels per raster pixel, times 1000.
void BM_DrawRasterWindow(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("no raster (GDAL's tools missing?)");
    return;
  }
  const double ratio = double(state.range(0)) / 1000;
  // One raster pixel is 0.001 degree; the view centre is the raster's.
  MapTransform& t = *CurrentMapSet()->Transform;
  t.SetScaleAndCentre(191, 191, 10.5, -50, ratio * 1000, 0);
  t.SetViewport(MakeRect(0, 0, 383, 383));
  for (auto _ : state) {
    DrawRasterMapLayer();
    benchmark::ClobberMemory();
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_DrawRasterWindow)->Arg(125)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
