// The map builder's sampling of a digital elevation model
// (desktop/osm/dem_sampler.h) over a small extract's box (14.49 .. 14.51 E,
// 46.49 .. 46.51 N: one elevation tile): the input is the DEM file as GDAL
// opens it (a GeoTIFF, or an ASCII grid, which takes WGS 84 from the .prj
// written beside it).
// Holds: a failure has its error and a message naming the file; a grid
// covers the box's tiles (its first tile holds the box's south-west corner,
// its last the north-east one) with a sample for each place; every height
// lies between the lowest and the highest of the DEM's pixels that hold one
// (GDAL's own plain read of the band: the no-data value and non-finite
// values hold none), so no no-data value and nothing from outside the DEM
// is taken for a height; a DEM without a height gives none. For a DEM
// north up in WGS 84: one that covers the box with a pixel to spare is
// not refused as not covering, and where all its pixels hold heights every
// sample of the box has one; one that misses the box by more than a pixel
// is refused as not covering. A sample takes the height at its place: for a
// north-up WGS 84 DEM read at its own resolution (up to 256 pixels a side),
// each sample inside it is the bilinear interpolation between the centres
// of the four pixels around its place (at the DEM's edge the edge pixels
// stand for those beyond), or no height where one of them holds none; for
// any DEM, a height lies between the lowest and highest of the pixels
// around its place.
#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "desktop/osm/dem_sampler.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel::desktop;
using ostrel::fuzz::Check;

constexpr char kPath[] = "/vsimem/fuzz_dem/dem.asc";
constexpr char kPrj[] = "/vsimem/fuzz_dem/dem.prj";
constexpr char kWgs84Prj[] =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
    "UNIT[\"degree\",0.0174532925199433]]";
// The largest DEM read whole here: larger ones are left to the sampler's
// survival.
constexpr int kLargestRead = 1024;

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

void WriteMemoryFile(const char* path, const void* bytes, size_t size) {
  VSILFILE* file = VSIFOpenL(path, "wb");
  if (file == nullptr) return;
  VSIFWriteL(bytes, 1, size, file);
  VSIFCloseL(file);
}

// What the DEM holds as GDAL reads it plainly.
struct DemFacts {
  bool opened = false, small = false;
  int width = 0, height = 0;
  std::vector<float> pixels;  // row by row from the north
  std::vector<bool> none;     // no height at the pixel
  bool anyHeight = false, allHeights = true;
  double lowest = std::numeric_limits<double>::infinity(), highest = -std::numeric_limits<double>::infinity();
  bool northUpWgs84 = false;
  double west = 0, east = 0, south = 0, north = 0, pixelX = 0, pixelY = 0;
};

DemFacts FactsOf() {
  DemFacts facts;
  std::unique_ptr<GDALDataset, DatasetCloser> dataset{
      GDALDataset::FromHandle(GDALOpenEx(kPath, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr))};
  if (!dataset || dataset->GetRasterCount() < 1) return facts;
  facts.opened = true;
  const int width = dataset->GetRasterXSize(), height = dataset->GetRasterYSize();
  facts.small = width > 0 && height > 0 && width <= kLargestRead && height <= kLargestRead;
  if (!facts.small) return facts;
  GDALRasterBand* band = dataset->GetRasterBand(1);
  std::vector<float> pixels(size_t(width) * size_t(height));
  if (band->RasterIO(GF_Read, 0, 0, width, height, pixels.data(), width, height, GDT_Float32, 0, 0, nullptr) !=
      CE_None) {
    facts.small = false;
    return facts;
  }
  int hasNoData = 0;
  const double noData = band->GetNoDataValue(&hasNoData);
  facts.width = width, facts.height = height;
  for (float v : pixels) {
    const bool none = !std::isfinite(v) || (hasNoData && std::fabs(noData) < 3e38 && v == float(noData));
    facts.none.push_back(none);
    facts.allHeights = facts.allHeights && !none;
    if (none) continue;
    facts.anyHeight = true;
    facts.lowest = std::min(facts.lowest, double(v));
    facts.highest = std::max(facts.highest, double(v));
  }
  double t[6];
  const OGRSpatialReference* srs = dataset->GetSpatialRef();
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  if (srs != nullptr && dataset->GetGeoTransform(t) == CE_None && t[2] == 0 && t[4] == 0 && t[1] > 0 && t[5] < 0 &&
      srs->IsSame(&wgs84)) {
    facts.northUpWgs84 = true;
    facts.west = t[0];
    facts.east = t[0] + width * t[1];
    facts.north = t[3];
    facts.south = t[3] + height * t[5];
    facts.pixelX = t[1];
    facts.pixelY = -t[5];
  }
  facts.pixels = std::move(pixels);
  return facts;
}

// The own sampling at a place of a north-up WGS 84 DEM: the bilinear
// interpolation between the four pixel centres around it (clamped to the
// DEM's edge); NaN where one of them holds no height; nothing (false)
// outside the DEM.
bool OwnSample(const DemFacts& facts, LonLat at, double& height) {
  const double x = (at.lon - facts.west) / facts.pixelX, y = (facts.north - at.lat) / facts.pixelY;
  // A place on the DEM's very edge is left open (the sampler finds it by
  // another sum of the same numbers).
  constexpr double kHair = 1e-7;
  if (!(x >= kHair && x <= facts.width - kHair && y >= kHair && y <= facts.height - kHair)) return false;
  const double cx = x - 0.5, cy = y - 0.5;
  const int ix = int(std::floor(cx)), iy = int(std::floor(cy));
  const double fx = cx - ix, fy = cy - iy;
  const auto value = [&](int i, int j) {
    i = std::clamp(i, 0, facts.width - 1);
    j = std::clamp(j, 0, facts.height - 1);
    const size_t k = size_t(j) * size_t(facts.width) + size_t(i);
    return facts.none[k] ? std::numeric_limits<double>::quiet_NaN() : double(facts.pixels[k]);
  };
  height = (1 - fy) * ((1 - fx) * value(ix, iy) + fx * value(ix + 1, iy)) +
           fy * ((1 - fx) * value(ix, iy + 1) + fx * value(ix + 1, iy + 1));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    // A mutated file may name others (a VRT, a PDS label) or a URL: no
    // folder listing and no network wait of more than a second.
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "1");
    CPLSetConfigOption("GDAL_HTTP_CONNECTTIMEOUT", "1");
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    WriteMemoryFile(kPrj, kWgs84Prj, sizeof kWgs84Prj - 1);
    return true;
  }();
  (void)registered;
  WriteMemoryFile(kPath, data, size);

  LonLatBox box;
  box.Extend({14.49, 46.49});
  box.Extend({14.51, 46.51});
  const DemSampleResult result = SampleDem(kPath, box);
  const DemFacts facts = FactsOf();
  VSIUnlink(kPath);

  if (result.failure) {
    Check(result.failure.error >= OsmReadError::kDemCannotOpen && result.failure.error <= OsmReadError::kDemNotCovering,
          "a failure of the DEM's");
    Check(result.failure.message.find(kPath) != std::string::npos, "the message names the file");
    if (facts.northUpWgs84 && facts.west < box.southWest.lon - facts.pixelX &&
        facts.east > box.northEast.lon + facts.pixelX && facts.south < box.southWest.lat - facts.pixelY &&
        facts.north > box.northEast.lat + facts.pixelY) {
      Check(result.failure.error != OsmReadError::kDemNotCovering, "a DEM that covers the box is not refused as not");
    }
    return 0;
  }
  const ElevationGrid& grid = result.grid;
  Check(grid.tileColumns >= 1 && grid.tileRows >= 1 && grid.heights.size() == size_t(grid.Width()) * size_t(grid.Height()),
        "a sample for each place of the grid's tiles");
  const LonLat first = grid.PositionOf(0, 0);
  const LonLat last = grid.PositionOf(grid.Width() - 1, grid.Height() - 1);
  Check(first.lon <= box.southWest.lon && first.lat <= box.southWest.lat &&
            first.lon + kElevationTileSide * grid.spacing > box.southWest.lon &&
            first.lat + kElevationTileSide * grid.spacing > box.southWest.lat,
        "the first tile holds the box's south-west corner");
  Check(last.lon + grid.spacing > box.northEast.lon && last.lat + grid.spacing > box.northEast.lat &&
            last.lon - kElevationTileSide * grid.spacing < box.northEast.lon &&
            last.lat - kElevationTileSide * grid.spacing < box.northEast.lat,
        "the last tile holds the box's north-east corner");
  if (facts.northUpWgs84) {
    Check(!(facts.west > box.southWest.lon + facts.pixelX + grid.spacing ||
            facts.east < box.northEast.lon - facts.pixelX - grid.spacing ||
            facts.south > box.southWest.lat + facts.pixelY + grid.spacing ||
            facts.north < box.northEast.lat - facts.pixelY - grid.spacing),
          "a DEM that misses the box is refused");
  }
  if (!facts.small) return 0;
  const double slack = 1e-3 * std::max({1.0, std::fabs(facts.lowest), std::fabs(facts.highest)});
  const bool ownResolution = facts.northUpWgs84 && facts.width <= 256 && facts.height <= 256;
  for (int j = 0; j < grid.Height(); ++j)
    for (int i = 0; i < grid.Width(); ++i) {
      const float h = grid.At(i, j);
      double own = 0;
      if (ownResolution && OwnSample(facts, grid.PositionOf(i, j), own)) {
        Check(std::isnan(own) ? std::isnan(h) : std::fabs(h - own) <= slack,
              "a sample takes the height at its place: the interpolation between the pixels around it");
      }
      if (std::isnan(h)) {
        if (facts.northUpWgs84 && facts.allHeights && box.Contains(grid.PositionOf(i, j))) {
          Check(false, "every sample of the box has a height where all the DEM's pixels hold one");
        }
        continue;
      }
      Check(facts.anyHeight, "no height from a DEM without one");
      Check(h >= facts.lowest - slack && h <= facts.highest + slack, "a height between the DEM's lowest and highest");
    }
  return 0;
}
