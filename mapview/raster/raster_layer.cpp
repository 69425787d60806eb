#include "mapview/raster/raster_layer.h"

namespace ostrel {

int RasterLayer::Open(std::string_view path) {
  Close();
  lastOpenPath_ = std::string(path);
  return 0;
}

void RasterLayer::Close() { open_ = false; }

void RasterLayer::Draw() {}

RasterLayer& GetRasterLayer() {
  static RasterLayer layer;
  return layer;
}

}  // namespace ostrel
