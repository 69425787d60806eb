// The resident memory of walking over a large raster map. A 20000 x 20000
// RGB GeoTIFF (tiled and compressed, made with GDAL's gdal_create) is opened
// as the program opens a raster map, and the map window is moved over the
// whole of it, 7 x 7 windows of 384 x 384 image pixels at 0.13 image pixels
// per raster pixel (about the widest view the layer draws), so that every
// tile of the raster is decoded. GDAL keeps decoded tiles in its block
// cache. The counters: how much the resident memory grew with the open and
// the first window (GDAL loaded, where the program loads it then), how much
// more the rest of the walk added, and the peak, against the device's 64 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/raster_view.h"
#include "frame/settings/settings_store.h"
#include "mapview/raster/raster_layer.h"
#include "mapview/view/map_coordinates.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;

constexpr int kRasterPixels = 20000;
constexpr double kWest = 10, kNorth = 51, kDegrees = 2;  // the raster covers 2 x 2 degrees
constexpr double kRatio = 0.13;                          // image pixels per raster pixel
constexpr int kSteps = 7;

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakResidentMb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // KB on Linux
}

void BM_WalkLargeRaster(benchmark::State& state) {
  static testing::TestRoot root;
  const std::string tif = (root.Internal() / "large.tif").string();
  const std::string make = "gdal_create -q -of GTiff -outsize " + std::to_string(kRasterPixels) + " " +
                           std::to_string(kRasterPixels) +
                           " -bands 3 -ot Byte -burn 90 -burn 140 -burn 60 -a_srs EPSG:4326 -a_ullr 10 51 12 49"
                           " -co TILED=YES -co COMPRESS=DEFLATE '" +
                           tif + "'";
  if (std::system(make.c_str()) != 0) return state.SkipWithError("gdal_create failed");
  storage::SetDeviceRoot(root.Path());
  ResetSettingsToFactory();
  MapTransform& t = bench::PrepareMapView();

  const double pixelsPerDegree = kRatio * kRasterPixels / kDegrees;
  const double window = 384 / pixelsPerDegree;  // degrees
  auto showWindow = [&](int row, int column) {
    const double lon = kWest + (column + 0.5) * window, lat = kNorth - (row + 0.5) * window;
    t.SetScaleAndCentre(191, 191, lon, -lat, pixelsPerDegree, 0);
    t.SetViewport(MakeRect(0, 0, 383, 383));
    DrawRasterMapLayer();
  };
  const double beforeOpen = ResidentMb();
  if (GetRasterLayer().Open("DaVadero\\large.tif") != 1) return state.SkipWithError("the raster did not open");
  showWindow(0, 0);
  const double afterFirstWindow = ResidentMb();
  for (auto _ : state) {
    for (int row = 0; row < kSteps; ++row) {
      for (int column = 0; column < kSteps; ++column) showWindow(row, column);
    }
  }
  state.counters["open_growth_mb"] = afterFirstWindow - beforeOpen;
  state.counters["walk_growth_mb"] = ResidentMb() - afterFirstWindow;
  state.counters["peak_rss_mb"] = PeakResidentMb();
  GetRasterLayer().Close();
}
BENCHMARK(BM_WalkLargeRaster)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
