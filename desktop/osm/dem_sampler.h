// Heights for the elevation tiles from a digital elevation model that GDAL
// reads (a GeoTIFF in any projection GDAL knows: SRTM, a national grid),
// sampled on the tiles' WGS 84 grid over the extract's box.
//
// The tiles' grid: global tiles of 128 x 128 samples, `spacing` degrees
// apart, tile column c and row r starting at longitude -180 + 128 c spacing
// and latitude -90 + 128 r spacing (rows from the south). The grid covers
// every tile the box touches. A sample is the DEM's bilinear interpolation
// between its pixel centres, read at about the grid's resolution.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "desktop/osm/osm_model.h"
#include "desktop/osm/osm_read_error.h"

namespace ostrel::desktop {

inline constexpr int kElevationTileSide = 128;
// The elevation tiles' sample spacing: 1/850 degree (4.2 arc seconds).
inline constexpr double kElevationSpacing = 1.0 / 850;
// The most elevation tiles sampled at once (about 1.6 GB while sampling):
// a box of about 9.6 by 9.6 degrees; a larger box is refused.
inline constexpr int64_t kElevationTilesMost = 4096;

struct ElevationGrid {
  double spacing = kElevationSpacing;
  int firstColumn = 0;  // global tile column of the western tiles
  int firstRow = 0;     // global tile row of the southern tiles
  int tileColumns = 0;
  int tileRows = 0;
  // Row by row, the southern row first; NaN where the DEM has no value (its
  // no-data, or outside it beyond the extract's box).
  std::vector<float> heights;

  int Width() const { return tileColumns * kElevationTileSide; }
  int Height() const { return tileRows * kElevationTileSide; }
  float At(int i, int j) const { return heights[static_cast<size_t>(j) * Width() + i]; }
  LonLat PositionOf(int i, int j) const;
};

struct DemSampleResult {
  ElevationGrid grid;
  OsmReadFailure failure;
};

// Fails with kDemCannotOpen (a folder GDAL does not read is called one),
// kDemNoGeoreference (no geotransform or no coordinate system) or
// kDemNotCovering (a sample inside the box falls outside the DEM, or the
// box needs more than 4,096 tiles).
DemSampleResult SampleDem(const std::filesystem::path& dem, const LonLatBox& box,
                          double spacing = kElevationSpacing);

}  // namespace ostrel::desktop
