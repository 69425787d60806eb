// The raster map layer: one georeferenced raster (GeoTIFF in WGS 84) drawn
// under the vector map. So far only its interface exists: no raster library
// is loaded yet, so Open accepts no file and Draw draws nothing; the layer
// remembers the last path it was asked to open.
#pragma once
#include <string>
#include <string_view>

namespace ostrel {

class RasterLayer {
 public:
  // 1 when the file is open and accepted, else 0.
  int Open(std::string_view path);
  void Close();
  // Draws the open raster into the map image for the current view.
  void Draw();
  bool IsOpen() const { return open_; }
  const std::string& LastOpenPath() const { return lastOpenPath_; }

 private:
  bool open_ = false;
  std::string lastOpenPath_;
};

// The one raster layer of the map view (GUI thread).
RasterLayer& GetRasterLayer();

}  // namespace ostrel
