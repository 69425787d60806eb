// The raster-map library: georeferenced GeoTIFF files read through GDAL.
// The program does not link GDAL: the installed libgdal is loaded by name
// the first time a raster map is opened (RegisterGTiff), so that a run
// without a raster map maps none of it. The map layer uses the library
// through two entry points and the six operations of a dataset: size,
// extent, projection text, draw, close and validity.
//
// Files are opened read-only with the GeoTIFF driver alone and without
// probing side files (world files, .aux.xml, external overviews and masks),
// so a file name can make GDAL open nothing but that one GeoTIFF. GDAL's
// messages are kept quiet; a file it cannot read is simply not opened.
// GDAL's block cache (decoded tiles and strips) is held to a few megabytes.
//
// GUI thread only (a dataset is not shared between threads).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdi/raster_dc.h"

namespace ostrel::raster {

struct RasterSize {
  int32_t width = 0;
  int32_t height = 0;
};

// A rectangle in the raster's coordinates: minimum and maximum x
// (longitude), minimum and maximum y (latitude).
struct RasterExtent {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

class RasterDataset {
 public:
  virtual ~RasterDataset() = default;

  // Width and height in pixels.
  virtual void GetSize(RasterSize& size) const = 0;
  // The outer edges of the raster from its geotransform.
  virtual void GetExtent(RasterExtent& extent) const = 0;
  // The coordinate system as WKT1 text (GDAL's WKT1 form, exported
  // explicitly); empty when the file has none or it has no WKT1 form.
  virtual const char* ProjectionText() const = 0;
  // Draws the map rectangle `map` of the raster into the half-open screen
  // rectangle left..right-1 x top..bottom-1 of the drawing context,
  // resampled nearest-neighbour: screen pixel (x, y) shows the raster pixel
  // under the map point at the pixel's centre. Pixels outside the raster and
  // outside the context's drawable area are left alone; palette, grey, RGB
  // and RGBA bands become RGB 5-5-5 (alpha blends over what is there, 0
  // leaves it). False when nothing could be drawn (a read failure makes the
  // dataset invalid).
  virtual bool Draw(gdi::RasterDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const RasterExtent& map) = 0;
  // Releases the file; the dataset is invalid afterwards.
  virtual void Close() = 0;
  // True while the dataset is open, north-up, and has one byte band (grey or
  // an RGB palette), three (RGB) or four (RGBA).
  virtual bool IsValid() const = 0;
};

// Loads GDAL when it is not loaded yet, registers its GeoTIFF driver (once;
// later calls only check it) and quiets GDAL's messages. False when GDAL is
// not installed, cannot be loaded or has no GeoTIFF driver, with the reason
// in `error`; a later call tries again.
bool RegisterGTiff(std::string* error = nullptr);

// Opens a GeoTIFF file read-only; null when GDAL is not loaded or cannot
// open it as one.
std::unique_ptr<RasterDataset> OpenRasterMap(const std::filesystem::path& path);

}  // namespace ostrel::raster
