// The raster map layer: one georeferenced raster map (a GeoTIFF in WGS 84
// geographic coordinates) drawn into the map image after the vector map, as
// the first of the overlays, with its outline. It is drawn only while one
// raster pixel covers 0.125 to 8 screen pixels on each axis; the outline is
// drawn whenever part of it lies in the map window.
//
// A file is accepted when its name is a plain .tif or .tiff name on a
// storage root, GDAL's GeoTIFF driver opens it, its coordinate system is
// geographic on the WGS 84 datum in degrees, it is north-up with byte bands
// the raster library can draw, and its extent lies within the map's
// longitude and latitude range. Nothing is drawn while the view is rotated
// (the raster cannot follow a turned map). GUI thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "geodesy/datums/datum_record.h"
#include "platform/raster/raster_map.h"

namespace ostrel {

class RasterLayer {
 public:
  static constexpr double kMinDisplayRatio = 0.125;
  static constexpr double kMaxDisplayRatio = 8.0;

  // Opens the raster of a device path ("DaVadero\town.tif"), closing the
  // open one first (also when the new one is refused). 1 when the file is
  // open and accepted, else 0. The dataset closes when the layer goes.
  int Open(std::string_view devicePath);
  void Close();
  // Draws the open raster and its outline into the map image for the
  // current view.
  void Draw();
  bool IsOpen() const { return dataset_ != nullptr; }
  // The device path of the last open request.
  const std::string& LastOpenPath() const { return lastOpenPath_; }
  // The datum of the open raster (WGS 84).
  const DatumRecord& Datum() const { return datum_; }
  const raster::RasterDataset* Dataset() const { return dataset_.get(); }

 private:
  DatumRecord datum_{};
  std::unique_ptr<raster::RasterDataset> dataset_;
  double minRatio_ = kMinDisplayRatio;
  double maxRatio_ = kMaxDisplayRatio;
  std::string lastOpenPath_;
};

// The one raster layer of the map view (GUI thread).
RasterLayer& GetRasterLayer();

// Closes the raster map layer, then opens the file named by the RasterMapFile
// setting on the RasterMapStorage root when the name is not empty, and in
// every case asks the map view for a full redraw.
void OpenStoredRasterMap();

// The overlay pass of the map redraw: draws the raster map layer.
void DrawRasterMapLayer();

// The outline of the raster's screen rectangle (map image points; x1, y1
// one past its last pixel), drawn into the map image in the current
// foreground colour, each side clipped to the map window.
void DrawRasterOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Whether WKT1 text names a geographic coordinate system on the WGS 84
// datum with its angles in degrees.
bool IsWgs84GeographicWkt(std::string_view wkt);

// Whether a device path's file name is a plain name (no "..", ':' or the
// like) ending in .tif or .tiff (any case).
bool IsRasterMapFileName(std::string_view devicePath);

}  // namespace ostrel
