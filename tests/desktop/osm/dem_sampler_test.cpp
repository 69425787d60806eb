// Heights sampled from elevation models that GDAL writes here from a
// formula: in geographic degrees and in UTM metres, each sample checked
// against the formula at its place; and the models that cannot serve, each
// with its own error.
#include "desktop/osm/dem_sampler.h"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace ostrel::desktop {
namespace dem_sampler_test {

// An extract's box across the tiles' edges at 14.5600 E and 46.5835 N: four
// tiles, 14.4094 .. 14.7106 E and 46.4329 .. 46.7341 N.
const LonLatBox kTownBox{{14.50, 46.55}, {14.58, 46.60}};

// Heights in metres of a position in the model's own coordinates.
using Formula = std::function<double(double x, double y)>;

struct DemSpec {
  int width = 0, height = 0;
  double transform[6] = {};
  int epsg = 4326;  // 0: no coordinate system
  bool withTransform = true;
  Formula heightAt;
  bool withNoData = false;  // -32768 marks pixels without a height
};

class DemSampler : public ::testing::Test {
 protected:
  void SetUp() override {
    GDALAllRegister();
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel_dem_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A Float32 GeoTIFF whose pixel (i, j) holds the formula at its centre.
  std::filesystem::path WriteDem(const std::string& name, const DemSpec& spec) {
    const auto path = dir_ / name;
    GDALDatasetH dataset =
        GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), spec.width, spec.height, 1, GDT_Float32, nullptr);
    EXPECT_NE(dataset, nullptr);
    if (spec.withTransform) GDALSetGeoTransform(dataset, const_cast<double*>(spec.transform));
    if (spec.epsg != 0) {
      OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
      OSRImportFromEPSG(srs, spec.epsg);
      GDALSetSpatialRef(dataset, srs);
      OSRDestroySpatialReference(srs);
    }
    if (spec.withNoData) GDALSetRasterNoDataValue(GDALGetRasterBand(dataset, 1), -32768);
    std::vector<float> row(static_cast<size_t>(spec.width));
    const double* t = spec.transform;
    for (int j = 0; j < spec.height; ++j) {
      for (int i = 0; i < spec.width; ++i) {
        const double x = t[0] + (i + 0.5) * t[1] + (j + 0.5) * t[2];
        const double y = t[3] + (i + 0.5) * t[4] + (j + 0.5) * t[5];
        row[static_cast<size_t>(i)] = static_cast<float>(spec.heightAt(x, y));
      }
      EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, j, spec.width, 1, row.data(), spec.width, 1,
                             GDT_Float32, 0, 0),
                CE_None);
    }
    GDALClose(dataset);
    return path;
  }

  std::filesystem::path dir_;
};

// A gentle hill and a slope, smooth at the pixels' scale.
double HillInDegrees(double lon, double lat) {
  return 300 + 80 * std::sin((lon - 14.5) * 100) + 2000 * (lat - 46.5);
}

TEST_F(DemSampler, SamplesAGeographicModelOnTheTilesGrid) {
  // 3 arc second pixels over 14.3 .. 14.8 E, 46.4 .. 46.8 N.
  DemSpec spec{600, 480, {14.3, 3.0 / 3600, 0, 46.8, 0, -3.0 / 3600}, 4326, true, HillInDegrees};
  const DemSampleResult result = SampleDem(WriteDem("geographic.tif", spec), kTownBox);
  ASSERT_FALSE(result.failure) << result.failure.message;
  const ElevationGrid& grid = result.grid;
  // The tiles the box touches: 128 samples of 1/850 degree a tile.
  EXPECT_EQ(grid.firstColumn, 1291);
  EXPECT_EQ(grid.firstRow, 906);
  EXPECT_EQ(grid.tileColumns, 2);
  EXPECT_EQ(grid.tileRows, 2);
  ASSERT_EQ(grid.heights.size(), static_cast<size_t>(grid.Width()) * grid.Height());
  const LonLat sw = grid.PositionOf(0, 0);
  EXPECT_NEAR(sw.lon, -180 + grid.firstColumn * 128.0 / 850, 1e-9);
  EXPECT_NEAR(sw.lat, -90 + grid.firstRow * 128.0 / 850, 1e-9);
  for (int j = 0; j < grid.Height(); ++j)
    for (int i = 0; i < grid.Width(); ++i) {
      const LonLat p = grid.PositionOf(i, j);
      ASSERT_FALSE(std::isnan(grid.At(i, j))) << i << ", " << j;  // the model covers every tile
      // Bilinear between pixels 3 seconds apart misses the sine's curve by
      // at most (3/3600)^2 / 8 x 80 x 100^2 = 0.07 m.
      EXPECT_NEAR(grid.At(i, j), HillInDegrees(p.lon, p.lat), 0.08) << p.lon << ", " << p.lat;
    }
}

TEST_F(DemSampler, SamplesAProjectedModelWhereItsMetresPutThePlace) {
  // UTM zone 33 N, 20 m pixels over 455 .. 475 km E, 5150 .. 5170 km N.
  const auto hillInMetres = [](double e, double n) { return 250 + 60 * std::cos((e - 465000) / 900) + 0.01 * (n - 5160000); };
  DemSpec spec{1000, 1000, {455000, 20, 0, 5170000, 0, -20}, 32633, true, hillInMetres};
  const DemSampleResult result = SampleDem(WriteDem("utm.tif", spec), kTownBox);
  ASSERT_FALSE(result.failure) << result.failure.message;
  // The formula at each sample's UTM place (PROJ through OGR).
  OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr), utm = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(wgs84, 4326);
  OSRImportFromEPSG(utm, 32633);
  OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(utm, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH toUtm = OCTNewCoordinateTransformation(wgs84, utm);
  const ElevationGrid& grid = result.grid;
  int inside = 0;
  for (int j = 0; j < grid.Height(); j += 3)
    for (int i = 0; i < grid.Width(); i += 3) {
      const LonLat p = grid.PositionOf(i, j);
      if (!kTownBox.Contains(p)) continue;
      double e = p.lon, n = p.lat;
      ASSERT_TRUE(OCTTransform(toUtm, 1, &e, &n, nullptr));
      EXPECT_NEAR(grid.At(i, j), hillInMetres(e, n), 0.05) << p.lon << ", " << p.lat;
      ++inside;
    }
  EXPECT_GT(inside, 250);
  OCTDestroyCoordinateTransformation(toUtm);
  OSRDestroySpatialReference(wgs84);
  OSRDestroySpatialReference(utm);
}

// The model's no-data pixels (a void in SRTM) give samples without a height
// where they touch them, and heights elsewhere.
TEST_F(DemSampler, LeavesNoDataPixelsWithoutAHeight) {
  const auto withVoid = [](double lon, double lat) {
    return std::fabs(lon - 14.54) < 0.005 && std::fabs(lat - 46.57) < 0.005 ? -32768 : HillInDegrees(lon, lat);
  };
  DemSpec spec{600, 480, {14.3, 3.0 / 3600, 0, 46.8, 0, -3.0 / 3600}, 4326, true, withVoid, true};
  const DemSampleResult result = SampleDem(WriteDem("void.tif", spec), kTownBox);
  ASSERT_FALSE(result.failure) << result.failure.message;
  const ElevationGrid& grid = result.grid;
  int voids = 0;
  for (int j = 0; j < grid.Height(); ++j)
    for (int i = 0; i < grid.Width(); ++i) {
      const LonLat p = grid.PositionOf(i, j);
      const double dx = std::fabs(p.lon - 14.54), dy = std::fabs(p.lat - 46.57);
      if (dx < 0.0045 && dy < 0.0045) {
        EXPECT_TRUE(std::isnan(grid.At(i, j))) << p.lon << ", " << p.lat;
        ++voids;
      } else if (dx > 0.006 || dy > 0.006) {
        EXPECT_NEAR(grid.At(i, j), HillInDegrees(p.lon, p.lat), 0.08) << p.lon << ", " << p.lat;
      }
    }
  EXPECT_GT(voids, 40);
}

// Models that cannot serve the town, each with its own error and a message
// naming the file and the problem.
TEST_F(DemSampler, RefusesModelsThatCannotServe) {
  const DemSpec geographic{600, 480, {14.3, 3.0 / 3600, 0, 46.8, 0, -3.0 / 3600}, 4326, true, HillInDegrees};
  DemSpec noTransform = geographic;
  noTransform.withTransform = false;
  noTransform.epsg = 0;
  DemSpec noSrs = geographic;
  noSrs.epsg = 0;
  DemSpec westHalf = geographic;  // 14.3 .. 14.54 E: the box's east is missing
  westHalf.width = 288;
  DemSpec elsewhere = geographic;  // a degree to the north
  elsewhere.transform[3] = 47.8;
  struct Case {
    const char* what;
    const char* name;
    const DemSpec* spec;  // null: a text file
    OsmReadError error;
    const char* message;
  };
  const Case cases[] = {
      {"not a raster", "notes.tif", nullptr, OsmReadError::kDemCannotOpen, "cannot open"},
      {"no georeference", "plain.tif", &noTransform, OsmReadError::kDemNoGeoreference, "no georeference"},
      {"no coordinate system", "nosrs.tif", &noSrs, OsmReadError::kDemNoGeoreference, "no georeference"},
      {"half the town", "west.tif", &westHalf, OsmReadError::kDemNotCovering, "does not cover"},
      {"another place", "north.tif", &elsewhere, OsmReadError::kDemNotCovering, "does not cover"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::path path = dir_ / c.name;
    if (c.spec) path = WriteDem(c.name, *c.spec);
    else std::ofstream(path) << "no raster here\n";
    const DemSampleResult result = SampleDem(path, kTownBox);
    EXPECT_EQ(result.failure.error, c.error) << result.failure.message;
    EXPECT_NE(result.failure.message.find(c.name), std::string::npos) << result.failure.message;
    EXPECT_NE(result.failure.message.find(c.message), std::string::npos) << result.failure.message;
    EXPECT_TRUE(result.grid.heights.empty());
  }
}

}  // namespace dem_sampler_test
}  // namespace ostrel::desktop
