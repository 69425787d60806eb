#include "desktop/osm/dem_sampler.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "desktop/common/gdal_scope.h"

namespace ostrel::desktop {

namespace {

using Dataset = GdalDataset;

// An extract's box of a continent or the planet is refused rather than
// exhausting the memory.
constexpr int64_t kMaxTiles = kElevationTilesMost;

// The largest window side read at once: a DEM finer than the grid is read
// at about the grid's resolution.
constexpr int kMaxReadSide = 4096;

DemSampleResult Failure(OsmReadFailure failure) {
  DemSampleResult result;
  result.failure = std::move(failure);
  return result;
}
DemSampleResult Failure(OsmReadError error, std::string message) { return Failure({error, std::move(message)}); }

// An opened DEM: its raster, coordinate system and the inverse of its
// geotransform (a position to its pixel).
struct OpenedDem {
  Dataset dataset;
  const OGRSpatialReference* srs = nullptr;
  double inverse[6] = {};
};

// Opens the DEM; the failure that says why it cannot be sampled.
OsmReadFailure OpenDem(const std::filesystem::path& path, OpenedDem& dem) {
  const std::string name = path.string();
  dem.dataset.reset(
      GDALDataset::FromHandle(GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
  if (!dem.dataset || dem.dataset->GetRasterCount() < 1) {
    // Some rasters are folders (an ArcInfo grid): a folder is called one
    // only when GDAL does not read it.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
      return {OsmReadError::kDemCannotOpen, name + " is a folder, not an elevation model GDAL reads"};
    return {OsmReadError::kDemCannotOpen, name + ": GDAL cannot open it as an elevation raster"};
  }
  double transform[6];
  dem.srs = dem.dataset->GetSpatialRef();
  if (dem.dataset->GetGeoTransform(transform) != CE_None || !dem.srs || dem.srs->IsEmpty())
    return {OsmReadError::kDemNoGeoreference,
            name + ": the elevation model has no georeference (no geotransform or no coordinate system)"};
  if (!GDALInvGeoTransform(transform, dem.inverse))
    return {OsmReadError::kDemNoGeoreference, name + ": the elevation model's geotransform cannot be inverted"};
  return {};
}

// The tiles of the grid that the box touches; a failure when there are
// more than kMaxTiles.
OsmReadFailure LayTiles(const std::string& name, const LonLatBox& box, double spacing, ElevationGrid& grid) {
  const double tileDegrees = kElevationTileSide * spacing;
  grid.spacing = spacing;
  grid.firstColumn = static_cast<int>(std::floor((box.southWest.lon + 180) / tileDegrees));
  grid.firstRow = static_cast<int>(std::floor((box.southWest.lat + 90) / tileDegrees));
  grid.tileColumns = static_cast<int>(std::floor((box.northEast.lon + 180) / tileDegrees)) - grid.firstColumn + 1;
  grid.tileRows = static_cast<int>(std::floor((box.northEast.lat + 90) / tileDegrees)) - grid.firstRow + 1;
  const int64_t tiles = int64_t(grid.tileColumns) * int64_t(grid.tileRows);
  if (grid.tileColumns >= 1 && grid.tileRows >= 1 && tiles <= kMaxTiles) return {};
  return {OsmReadError::kDemNotCovering, name + ": the extract's box needs " + std::to_string(tiles) +
                                             " elevation tiles (" + std::to_string(grid.tileColumns) + " x " +
                                             std::to_string(grid.tileRows) + "); at most " +
                                             std::to_string(kMaxTiles) + " are sampled"};
}

// Every sample's pixel in the DEM (x, y; ok where it has one) and the
// pixels' bounds.
struct SamplePixels {
  std::vector<double> x, y;
  std::vector<int> ok;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Every sample's position in the DEM's coordinates; false when the DEM's
// coordinate system cannot be reached.
bool ToDemCoordinates(const ElevationGrid& grid, const OGRSpatialReference& srs, SamplePixels& pixels) {
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference target{srs};
  target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> toDem{OGRCreateCoordinateTransformation(&wgs84, &target)};
  if (!toDem) return false;
  const int width = grid.Width(), height = grid.Height();
  const size_t count = static_cast<size_t>(width) * height;
  pixels.x.resize(count);
  pixels.y.resize(count);
  pixels.ok.resize(count);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const LonLat p = grid.PositionOf(i, j);
      pixels.x[static_cast<size_t>(j) * width + i] = p.lon;
      pixels.y[static_cast<size_t>(j) * width + i] = p.lat;
    }
  toDem->Transform(count, pixels.x.data(), pixels.y.data(), nullptr, pixels.ok.data());
  return true;
}

// The DEM coordinates turned into pixels; a sample outside the raster has
// none. A failure naming the place when one inside the box is outside.
OsmReadFailure ToPixels(const std::string& name, const OpenedDem& dem, const ElevationGrid& grid,
                        const LonLatBox& box, SamplePixels& pixels) {
  const double* inverse = dem.inverse;
  const int rasterX = dem.dataset->GetRasterXSize(), rasterY = dem.dataset->GetRasterYSize();
  const int width = grid.Width();
  pixels.minX = rasterX, pixels.minY = rasterY, pixels.maxX = 0, pixels.maxY = 0;
  for (size_t k = 0; k < pixels.ok.size(); ++k) {
    if (!pixels.ok[k]) continue;
    const double x = inverse[0] + pixels.x[k] * inverse[1] + pixels.y[k] * inverse[2];
    const double y = inverse[3] + pixels.x[k] * inverse[4] + pixels.y[k] * inverse[5];
    pixels.x[k] = x;
    pixels.y[k] = y;
    const int i = static_cast<int>(k % width), j = static_cast<int>(k / width);
    const bool inside = x >= 0 && x <= rasterX && y >= 0 && y <= rasterY;
    if (!inside) {
      pixels.ok[k] = 0;
      if (box.Contains(grid.PositionOf(i, j))) {
        const LonLat p = grid.PositionOf(i, j);
        return {OsmReadError::kDemNotCovering, name + ": the elevation model does not cover the extract (no height at " +
                                                   std::to_string(p.lat) + " N, " + std::to_string(p.lon) + " E)"};
      }
      continue;
    }
    pixels.minX = std::min(pixels.minX, x);
    pixels.minY = std::min(pixels.minY, y);
    pixels.maxX = std::max(pixels.maxX, x);
    pixels.maxY = std::max(pixels.maxY, y);
  }
  return {};
}

// The window of pixels the samples need, with a pixel's margin around it,
// as read into its buffer (no finer than kMaxReadSide a side).
struct ReadWindow {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int bufferX = 0, bufferY = 0;
  std::vector<float> pixels;
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
};

ReadWindow WindowOf(const SamplePixels& samples, GDALDataset& dataset, const ElevationGrid& grid) {
  const int rasterX = dataset.GetRasterXSize(), rasterY = dataset.GetRasterYSize();
  ReadWindow w;
  w.x0 = std::max(0, static_cast<int>(std::floor(samples.minX)) - 1);
  w.y0 = std::max(0, static_cast<int>(std::floor(samples.minY)) - 1);
  w.x1 = std::min(rasterX, static_cast<int>(std::ceil(samples.maxX)) + 1);
  w.y1 = std::min(rasterY, static_cast<int>(std::ceil(samples.maxY)) + 1);
  w.bufferX = std::min(w.Width(), std::max(kMaxReadSide, 2 * grid.Width()));
  w.bufferY = std::min(w.Height(), std::max(kMaxReadSide, 2 * grid.Height()));
  w.pixels.resize(static_cast<size_t>(w.bufferX) * w.bufferY);
  return w;
}

// Reads the window's heights as 32-bit floats; a failure when they cannot
// be read. A text grid (an ASCII grid) finds a row by
// reading every row before it, and in a damaged one a row that cannot be
// read makes every later row read all those before it again, without end:
// such a file is read row by row from its top to the window's last row
// first, and the first row that cannot be read stops the sampling.
OsmReadFailure ReadHeights(const std::string& name, GDALDataset& dataset, ReadWindow& w) {
  GDALRasterBand* band = dataset.GetRasterBand(1);
  const GDALDriver* driver = dataset.GetDriver();
  const std::string driverName = driver != nullptr ? driver->GetDescription() : "";
  if (driverName == "AAIGrid" || driverName == "GRASSASCIIGrid") {
    const int rasterX = dataset.GetRasterXSize();
    std::vector<float> row(static_cast<size_t>(rasterX));
    for (int y = 0; y < w.y1; ++y) {
      if (band->RasterIO(GF_Read, 0, y, rasterX, 1, row.data(), rasterX, 1, GDT_Float32, 0, 0, nullptr) != CE_None)
        return {OsmReadError::kDemCannotOpen,
                name + ": its heights cannot be read (row " + std::to_string(y + 1) + " is damaged)"};
    }
  }
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = GRIORA_Average;
  if (band->RasterIO(GF_Read, w.x0, w.y0, w.Width(), w.Height(), w.pixels.data(), w.bufferX, w.bufferY, GDT_Float32, 0,
                     0, &extra) != CE_None)
    return {OsmReadError::kDemCannotOpen, name + ": its heights cannot be read"};
  return {};
}

// Each sample with a pixel: the bilinear interpolation between the centres
// of the buffer's pixels; NaN where one of them holds the no-data value
// (read as a 32-bit float) or no number.
void Interpolate(const SamplePixels& samples, const ReadWindow& w, GDALRasterBand& band, ElevationGrid& grid) {
  int hasNoData = 0;
  const double noData = band.GetNoDataValue(&hasNoData);
  const double scaleX = static_cast<double>(w.bufferX) / w.Width(), scaleY = static_cast<double>(w.bufferY) / w.Height();
  const auto value = [&](int bx, int by) {
    bx = std::clamp(bx, 0, w.bufferX - 1);
    by = std::clamp(by, 0, w.bufferY - 1);
    const double v = w.pixels[static_cast<size_t>(by) * w.bufferX + bx];
    return (hasNoData && std::fabs(noData) < 3e38 && v == static_cast<double>(static_cast<float>(noData))) || !std::isfinite(v) ? std::numeric_limits<double>::quiet_NaN() : v;
  };
  for (size_t k = 0; k < samples.ok.size(); ++k) {
    if (!samples.ok[k]) continue;
    const double bx = (samples.x[k] - w.x0) * scaleX - 0.5, by = (samples.y[k] - w.y0) * scaleY - 0.5;
    const int ix = static_cast<int>(std::floor(bx)), iy = static_cast<int>(std::floor(by));
    const double fx = bx - ix, fy = by - iy;
    const double h = (1 - fy) * ((1 - fx) * value(ix, iy) + fx * value(ix + 1, iy)) +
                     fy * ((1 - fx) * value(ix, iy + 1) + fx * value(ix + 1, iy + 1));
    grid.heights[k] = static_cast<float>(h);
  }
}

}  // namespace

LonLat ElevationGrid::PositionOf(int i, int j) const {
  return {-180 + (static_cast<double>(firstColumn) * kElevationTileSide + i) * spacing,
          -90 + (static_cast<double>(firstRow) * kElevationTileSide + j) * spacing};
}

DemSampleResult SampleDem(const std::filesystem::path& path, const LonLatBox& box, double spacing) {
  // GDAL's own messages go nowhere while a DEM is read: its failures are
  // told as the sampler's, naming the file.
  const QuietGdal quiet;
  const std::string name = path.string();
  const auto onEarth = [](LonLat p) { return std::fabs(p.lon) <= 180 && std::fabs(p.lat) <= 90; };
  if (box.IsEmpty() || !onEarth(box.southWest) || !onEarth(box.northEast) || !(spacing >= 1e-6))
    return Failure(OsmReadError::kDemNotCovering, name + ": the extract has no box to cover");

  OpenedDem dem;
  if (OsmReadFailure failure = OpenDem(path, dem)) return Failure(std::move(failure));
  DemSampleResult result;
  ElevationGrid& grid = result.grid;
  if (OsmReadFailure failure = LayTiles(name, box, spacing, grid)) return Failure(std::move(failure));
  SamplePixels samples;
  if (!ToDemCoordinates(grid, *dem.srs, samples))
    return Failure(OsmReadError::kDemNoGeoreference, name + ": its coordinate system cannot be reached from WGS 84");
  if (OsmReadFailure failure = ToPixels(name, dem, grid, box, samples)) return Failure(std::move(failure));
  grid.heights.assign(samples.ok.size(), std::numeric_limits<float>::quiet_NaN());
  if (samples.minX > samples.maxX || samples.minY > samples.maxY) return result;

  ReadWindow window = WindowOf(samples, *dem.dataset, grid);
  if (OsmReadFailure failure = ReadHeights(name, *dem.dataset, window)) return Failure(std::move(failure));
  Interpolate(samples, window, *dem.dataset->GetRasterBand(1), grid);
  return result;
}

}  // namespace ostrel::desktop
