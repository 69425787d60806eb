// A raster map file ("\DaVadero\fuzz.tif"): opened by the raster map layer
// as the stored raster map would be, and, when accepted, drawn into the map
// image with a view that shows it at about one image pixel per raster
// pixel. An accepted raster is valid, has a size and lies within the map's
// range; drawing stays inside the map window.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/raster/raster_layer.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/gui/core/display.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/map_layer_canvas.h"

namespace {

using namespace ostrel;

// The map image outside the map window.
std::vector<gdi::Pixel> OutsideWindow() {
  SurfaceRect w;
  GetMapWindowRect(w);
  std::vector<gdi::Pixel> pixels;
  for (int y = 0; y <= kMapRectBottomLimit; ++y) {
    for (int x = 0; x <= kMapRectRightLimit; ++x) {
      if (x < w.left || x > w.right || y < w.top || y > w.bottom) pixels.push_back(GetMapCanvas().PixelAt(x, y));
    }
  }
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::TestRoot& root = fuzz::World();
  testing::PrepareMapLayerCanvas();
  {
    std::ofstream out(root.Internal() / "fuzz.tif", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  RasterLayer& layer = GetRasterLayer();
  const int accepted = layer.Open("DaVadero\\fuzz.tif");
  fuzz::Check(layer.IsOpen() == (accepted == 1), "the layer is open exactly when the file was accepted");
  if (accepted != 1) return 0;

  const raster::RasterDataset* dataset = layer.Dataset();
  fuzz::Check(dataset->IsValid(), "an accepted raster is valid");
  fuzz::Check(IsWgs84GeographicWkt(dataset->ProjectionText()), "an accepted raster is geographic WGS 84");
  raster::RasterSize rs;
  dataset->GetSize(rs);
  fuzz::Check(rs.width > 0 && rs.height > 0, "an accepted raster has pixels");
  raster::RasterExtent e;
  dataset->GetExtent(e);
  fuzz::Check(e.minX < e.maxX && e.minY < e.maxY && e.minX >= -181 && e.maxX <= 181 && e.minY >= -92 && e.maxY <= 92,
              "an accepted raster lies within the map's range");

  // Up to 200 image pixels a side, the raster's north-west corner at (100, 80).
  const double sx = std::min(rs.width, 200) / (e.maxX - e.minX), sy = std::min(rs.height, 200) / (e.maxY - e.minY);
  const double rows[6] = {sx, 0, 100 - sx * e.minX, 0, sy, 80 + sy * e.maxY};
  MapTransform& t = *CurrentMapSet()->Transform;
  t.SetMatrix(rows, 0);
  t.SetViewport(MakeRect(0, 0, 383, 383));
  const std::vector<gdi::Pixel> before = OutsideWindow();
  DrawRasterMapLayer();
  fuzz::Check(OutsideWindow() == before, "drawing stays inside the map window");
  layer.Close();
  return 0;
}
