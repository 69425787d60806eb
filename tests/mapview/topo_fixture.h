// Elevation layer scenes for the tests: a container holding "topo3d.ini"
// and elevation tile files written by the fixture writers, attached as
// container 0, and a north-up transform with a chosen number of pixels per
// sample.
//
// The first file's first tile is global tile (kColumn, kRow) at 3 arc
// seconds (1/1200 degree); a scale whose lowest file origin is there numbers
// that tile (1, 1), so file sample (i, j) is scale sample (128 + i, 128 + j).
#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapwrite/elevation_tile_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "mapview/view/map_transform.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel::testing {

inline constexpr int kColumn = 1781, kRow = 1275;  // near 10 E, 46 N
inline constexpr double kSpacing = 1.0 / 1200;

// The position of a sample of the scale whose first tile is (kColumn, kRow).
inline double SampleLongitude(double x) { return -180.0 + (kColumn - 1) * 128 * kSpacing + x * kSpacing; }
inline double SampleLatitude(double y) { return -90.0 + (kRow - 1) * 128 * kSpacing + y * kSpacing; }

// One scale for zoom level 5 by default.
inline mapwrite::IniWriter OneScaleIni(const std::string& file = "t.blx", const std::string& params = "20 50 3",
                             const std::string& memory = "4 4 16 64", int lower = 5) {
  mapwrite::IniWriter ini;
  ini.Section("BLX0")
      .Key("total_blx_scale", "1 " + std::to_string(std::count(params.begin(), params.end(), ' ') / 3 + 1))
      .Key("0", file)
      .Key("lower_scale_index", lower)
      .Key("params", params)
      .Key("memory", memory);
  return ini;
}

// A file of columns x rows tiles from (kColumn + dc, kRow + dr), tiles made
// by tile(column, row) (nothing: no data).
template <typename Make>
std::string TileFile(int columns, int rows, Make tile, int dc = 0, int dr = 0, uint16_t multiplier = 1) {
  mapwrite::ElevationFileSpec spec;
  spec.firstColumn = kColumn + dc;
  spec.firstRow = kRow + dr;
  spec.spacingLongitude = spec.spacingLatitude = kSpacing;
  spec.columns = columns;
  spec.rows = rows;
  spec.multiplier = multiplier;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      mapwrite::FileTile t;
      t.samples = tile(c, r);
      spec.tiles.push_back(t);
    }
  }
  return mapwrite::WriteElevationFile(spec).bytes;
}

// A tile whose samples follow f(scale sample x, y) for the tile at file
// column c and row r (the file starting at (kColumn + dc, kRow + dr)).
template <typename F>
mapwrite::ElevationTile PlaneTile(int c, int r, F f, int dc = 0, int dr = 0) {
  mapwrite::ElevationTile t(size_t(mapwrite::kTileSide) * mapwrite::kTileSide);
  for (int y = 0; y < mapwrite::kTileSide; ++y) {
    for (int x = 0; x < mapwrite::kTileSide; ++x) {
      t[size_t(y) * mapwrite::kTileSide + x] = int16_t(f(128 * (1 + dc + c) + x, 128 * (1 + dr + r) + y));
    }
  }
  return t;
}

class TopoTest : public ContainerFixture {
 protected:
  // The files in one container with "topo3d.ini" (none when ini is empty).
  bool Mount(const std::string& ini, const std::vector<std::pair<std::string, std::string>>& files) {
    CloseMapContainers();
    mapwrite::ContainerWriter writer;
    if (!ini.empty()) writer.Add("topo3d.ini", ini);
    for (const auto& [name, bytes] : files) writer.Add(name, bytes);
    // Room for more open subfiles than entries: a file may be open once per
    // scale.
    writer.SetCapacity(int32_t(files.size()) + 16);
    return AttachBytes(0, writer.Bytes());
  }
  // North up, pixels per sample, the scale sample (x, y) at the image centre.
  void View(double pixelsPerSample, double x, double y) {
    ResetMapTransform(transform_);
    transform_.SetScaleAndCentre(191, 191, SampleLongitude(x), -SampleLatitude(y), pixelsPerSample / kSpacing, 0);
  }

  MapTransform transform_;
};

}  // namespace ostrel::testing
