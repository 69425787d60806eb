/*
 * Builds map sets from OSM extracts for the test suites and opens them through the process-wide
 * map engine. BuildFromExtract leaves the built files in a SuiteBuild, and OpenAsStartup writes
 * those files under the device root and opens them. BuiltSetTest's constructor must have set that
 * root first, and its destructor takes down the shared state afterwards. A DEM named to
 * BuildFromExtract has to be in the work folder beforehand, which WriteDemTiff can see to.
 */
#include "tests/desktop/mapbuild/built_set_fixture.h"

#include <gdal.h>
#include <ogr_srs_api.h>

#include <fstream>

#include "desktop/osm/dem_sampler.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/containers/container_files.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_startup.h"
#include "mapview/screen/map_update.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_view_record.h"
#include "platform/storage/device_root.h"

namespace ostrel::testing {

void WriteDemTiff(const std::filesystem::path& path, const DemGrid& grid, double (*height)(double lon, double lat)) {
  GDALAllRegister();
  GDALDatasetH dataset =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), grid.width, grid.height, 1, GDT_Float32, nullptr);
  ASSERT_NE(dataset, nullptr);
  // North-up, so the row step is negative: with north 50 and step 0.1, row 0 spans 50 to 49.9 and
  // its height is taken at 49.95.
  double transform[6] = {grid.west, grid.step, 0, grid.north, 0, -grid.step};
  GDALSetGeoTransform(dataset, transform);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 4326);
  GDALSetSpatialRef(dataset, srs);
  // The dataset keeps its own copy of the reference, so this one can go now.
  OSRDestroySpatialReference(srs);
  std::vector<float> row(size_t(grid.width));
  for (int j = 0; j < grid.height; ++j) {
    for (int i = 0; i < grid.width; ++i)
      row[size_t(i)] = float(height(grid.west + (i + 0.5) * grid.step, grid.north - (j + 0.5) * grid.step));
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, j, grid.width, 1, row.data(), grid.width, 1,
                           GDT_Float32, 0, 0),
              CE_None);
  }
  // Closing flushes the raster to disk; until then a reader of the path may find it incomplete.
  GDALClose(dataset);
}

void BuildFromExtract(SuiteBuild& build, const std::string& osmName, const std::string& xml,
                      const std::string& demName, const desktop::MapBuildOptions& options) {
  const std::filesystem::path osm = build.work.Path() / osmName;
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // it is read back.
  std::ofstream(osm, std::ios::binary) << xml;
  const desktop::OsmReadResult read = desktop::ReadOsmExtract(osm);
  ASSERT_FALSE(read.failure) << read.failure.message;
  desktop::DemSampleResult heights;
  if (!demName.empty()) {
    heights = desktop::SampleDem(build.work.Path() / demName, read.model.bounds);
    ASSERT_FALSE(heights.failure) << heights.failure.message;
  }
  const desktop::MapBuildResult built =
      desktop::BuildMapSet(read.model, demName.empty() ? nullptr : &heights.grid, options);
  ASSERT_TRUE(built.Ok()) << built.error;
  ASSERT_FALSE(built.files.empty());
  build.files = built.files;
  // A second build into the same SuiteBuild replaces the points instead of adding to them.
  build.pois.clear();
  for (const desktop::Poi& poi : read.model.pois) build.pois.push_back(poi.at);
}

// A failed ASSERT returns from this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// before using the set.
void OpenAsStartup(TestRoot& root, const std::vector<mapwrite::MapSetFile>& files, std::unique_ptr<MapSet>& set) {
  for (const mapwrite::MapSetFile& f : files) root.WriteFile("DaVadero/" + f.name, f.bytes);
  InitMapEngine();
  PrepareMapFiles();
  ASSERT_TRUE(LoadStartupMap());
  ASSERT_TRUE(IsStartupMapSetOpen());
  set = std::make_unique<MapSet>();
  SetCurrentMapSet(set.get());
  ASSERT_EQ(set->Open("lay_info.ini"), 1);
}

BuiltSetTest::BuiltSetTest() : root_(true) {
  storage::SetDeviceRoot(root_.Path());
  ResetSettingsToFactory();
  CloseMapContainers();
  GetMapCanvas().Destroy();
  GetMapCanvas().Create(&display_);
  SetCurrentSurface(kSurfaceMapImage);
}

BuiltSetTest::~BuiltSetTest() {
  // The current set is a bare pointer, so it is cleared before set_ frees the object.
  if (CurrentMapSet() == set_.get()) SetCurrentMapSet(nullptr);
  CurrentElevationLayer() = nullptr;
  // Reset by hand because members are destroyed only after this body, when the containers would
  // already be closed.
  set_.reset();
  CloseIconSets();
  CloseMapContainers();
  CloseStartupMapSet();
  ClearMapClipRegion();
  SetLabelsEnabled(0);
  GetMapCanvas().Destroy();
  ResetMapViewRecords();
  ResetSettingsToFactory();
}

}  // namespace ostrel::testing
