#include "desktop/osm/dem_sampler.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

namespace ostrel::desktop {

namespace {

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// The most elevation tiles sampled at once (about 1.6 GB while sampling):
// a box of about 9.6 by 9.6 degrees; an extract's box of a continent or
// the planet is refused rather than exhausting the memory.
constexpr int64_t kMaxTiles = 4096;

// The largest window side read at once: a DEM finer than the grid is read
// at about the grid's resolution.
constexpr int kMaxReadSide = 4096;

// GDAL's own messages go nowhere while a DEM is read: its failures are told
// as the sampler's, naming the file.
struct QuietGdal {
  QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
};

DemSampleResult Failure(OsmReadError error, std::string message) {
  DemSampleResult result;
  result.failure = {error, std::move(message)};
  return result;
}

}  // namespace

LonLat ElevationGrid::PositionOf(int i, int j) const {
  return {-180 + (static_cast<double>(firstColumn) * kElevationTileSide + i) * spacing,
          -90 + (static_cast<double>(firstRow) * kElevationTileSide + j) * spacing};
}

DemSampleResult SampleDem(const std::filesystem::path& path, const LonLatBox& box, double spacing) {
  static std::once_flag registered;
  std::call_once(registered, [] { GDALAllRegister(); });
  const QuietGdal quiet;
  const std::string name = path.string();
  const auto onEarth = [](LonLat p) { return std::fabs(p.lon) <= 180 && std::fabs(p.lat) <= 90; };
  if (box.IsEmpty() || !onEarth(box.southWest) || !onEarth(box.northEast) || !(spacing >= 1e-6))
    return Failure(OsmReadError::kDemNotCovering, name + ": the extract has no box to cover");

  std::unique_ptr<GDALDataset, DatasetCloser> dataset{
      GDALDataset::FromHandle(GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr))};
  if (!dataset || dataset->GetRasterCount() < 1) {
    // Some rasters are folders (an ArcInfo grid): a folder is called one
    // only when GDAL does not read it.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
      return Failure(OsmReadError::kDemCannotOpen, name + " is a folder, not an elevation model GDAL reads");
    return Failure(OsmReadError::kDemCannotOpen, name + ": GDAL cannot open it as an elevation raster");
  }
  double transform[6];
  const OGRSpatialReference* srs = dataset->GetSpatialRef();
  if (dataset->GetGeoTransform(transform) != CE_None || !srs || srs->IsEmpty())
    return Failure(OsmReadError::kDemNoGeoreference,
                   name + ": the elevation model has no georeference (no geotransform or no coordinate system)");
  double inverse[6];
  if (!GDALInvGeoTransform(transform, inverse))
    return Failure(OsmReadError::kDemNoGeoreference, name + ": the elevation model's geotransform cannot be inverted");

  DemSampleResult result;
  ElevationGrid& grid = result.grid;
  const double tileDegrees = kElevationTileSide * spacing;
  grid.spacing = spacing;
  grid.firstColumn = static_cast<int>(std::floor((box.southWest.lon + 180) / tileDegrees));
  grid.firstRow = static_cast<int>(std::floor((box.southWest.lat + 90) / tileDegrees));
  grid.tileColumns = static_cast<int>(std::floor((box.northEast.lon + 180) / tileDegrees)) - grid.firstColumn + 1;
  grid.tileRows = static_cast<int>(std::floor((box.northEast.lat + 90) / tileDegrees)) - grid.firstRow + 1;
  const int64_t tiles = int64_t(grid.tileColumns) * int64_t(grid.tileRows);
  if (grid.tileColumns < 1 || grid.tileRows < 1 || tiles > kMaxTiles)
    return Failure(OsmReadError::kDemNotCovering,
                   name + ": the extract's box needs " + std::to_string(tiles) + " elevation tiles (" +
                       std::to_string(grid.tileColumns) + " x " + std::to_string(grid.tileRows) + "); at most " +
                       std::to_string(kMaxTiles) + " are sampled");
  const int width = grid.Width(), height = grid.Height();

  // Every sample's position in the DEM's coordinates, then its pixel.
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference target{*srs};
  target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> toDem{OGRCreateCoordinateTransformation(&wgs84, &target)};
  if (!toDem)
    return Failure(OsmReadError::kDemNoGeoreference, name + ": its coordinate system cannot be reached from WGS 84");
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<double> px(count), py(count);
  std::vector<int> ok(count);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const LonLat p = grid.PositionOf(i, j);
      px[static_cast<size_t>(j) * width + i] = p.lon;
      py[static_cast<size_t>(j) * width + i] = p.lat;
    }
  toDem->Transform(count, px.data(), py.data(), nullptr, ok.data());

  const int rasterX = dataset->GetRasterXSize(), rasterY = dataset->GetRasterYSize();
  double minX = rasterX, minY = rasterY, maxX = 0, maxY = 0;
  for (size_t k = 0; k < count; ++k) {
    if (!ok[k]) continue;
    const double x = inverse[0] + px[k] * inverse[1] + py[k] * inverse[2];
    const double y = inverse[3] + px[k] * inverse[4] + py[k] * inverse[5];
    px[k] = x;
    py[k] = y;
    const int i = static_cast<int>(k % width), j = static_cast<int>(k / width);
    const bool inside = x >= 0 && x <= rasterX && y >= 0 && y <= rasterY;
    if (!inside) {
      ok[k] = 0;
      if (box.Contains(grid.PositionOf(i, j))) {
        const LonLat p = grid.PositionOf(i, j);
        return Failure(OsmReadError::kDemNotCovering,
                       name + ": the elevation model does not cover the extract (no height at " + std::to_string(p.lat) +
                           " N, " + std::to_string(p.lon) + " E)");
      }
      continue;
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  grid.heights.assign(count, std::numeric_limits<float>::quiet_NaN());
  if (minX > maxX || minY > maxY) return result;

  // The window of pixels the samples need, a pixel's margin around it, read
  // at no finer than kMaxReadSide a side.
  const int x0 = std::max(0, static_cast<int>(std::floor(minX)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(minY)) - 1);
  const int x1 = std::min(rasterX, static_cast<int>(std::ceil(maxX)) + 1);
  const int y1 = std::min(rasterY, static_cast<int>(std::ceil(maxY)) + 1);
  const int windowX = x1 - x0, windowY = y1 - y0;
  const int bufferX = std::min(windowX, std::max(kMaxReadSide, 2 * width));
  const int bufferY = std::min(windowY, std::max(kMaxReadSide, 2 * height));
  std::vector<float> pixels(static_cast<size_t>(bufferX) * bufferY);
  GDALRasterBand* band = dataset->GetRasterBand(1);
  // A text grid (an ASCII grid) finds a row by reading every row before
  // it, and in a damaged one a row that cannot be read makes every later
  // row read all those before it again, without end: such a file is read
  // row by row from its top to the window's last row first, and the first
  // row that cannot be read stops the sampling.
  const GDALDriver* driver = dataset->GetDriver();
  const std::string driverName = driver != nullptr ? driver->GetDescription() : "";
  if (driverName == "AAIGrid" || driverName == "GRASSASCIIGrid") {
    std::vector<float> row(static_cast<size_t>(rasterX));
    for (int y = 0; y < y1; ++y) {
      if (band->RasterIO(GF_Read, 0, y, rasterX, 1, row.data(), rasterX, 1, GDT_Float32, 0, 0, nullptr) != CE_None)
        return Failure(OsmReadError::kDemCannotOpen,
                       name + ": its heights cannot be read (row " + std::to_string(y + 1) + " is damaged)");
    }
  }
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = GRIORA_Average;
  if (band->RasterIO(GF_Read, x0, y0, windowX, windowY, pixels.data(), bufferX, bufferY, GDT_Float32, 0, 0, &extra) !=
      CE_None)
    return Failure(OsmReadError::kDemCannotOpen, name + ": its heights cannot be read");
  // The heights are read as 32-bit floats: the no-data value as one.
  int hasNoData = 0;
  const double noData = band->GetNoDataValue(&hasNoData);
  const double scaleX = static_cast<double>(bufferX) / windowX, scaleY = static_cast<double>(bufferY) / windowY;
  const auto value = [&](int bx, int by) {
    bx = std::clamp(bx, 0, bufferX - 1);
    by = std::clamp(by, 0, bufferY - 1);
    const double v = pixels[static_cast<size_t>(by) * bufferX + bx];
    return (hasNoData && std::fabs(noData) < 3e38 && v == static_cast<double>(static_cast<float>(noData))) || !std::isfinite(v) ? std::numeric_limits<double>::quiet_NaN() : v;
  };
  for (size_t k = 0; k < count; ++k) {
    if (!ok[k]) continue;
    // Bilinear between the centres of the buffer's pixels.
    const double bx = (px[k] - x0) * scaleX - 0.5, by = (py[k] - y0) * scaleY - 0.5;
    const int ix = static_cast<int>(std::floor(bx)), iy = static_cast<int>(std::floor(by));
    const double fx = bx - ix, fy = by - iy;
    const double h = (1 - fy) * ((1 - fx) * value(ix, iy) + fx * value(ix + 1, iy)) +
                     fy * ((1 - fx) * value(ix, iy + 1) + fx * value(ix + 1, iy + 1));
    grid.heights[k] = static_cast<float>(h);
  }
  return result;
}

}  // namespace ostrel::desktop
