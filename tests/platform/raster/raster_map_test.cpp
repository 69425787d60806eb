// The raster-map library over GDAL: what it reports of GeoTIFF fixtures made
// with GDAL's own tools (checked against gdalinfo -json), nearest-neighbour
// drawing checked pixel by pixel against the fixtures' own pixel formula and
// against gdal_translate's resampling, colour conversion of every band
// layout, the bounds it keeps, the files it refuses to open, and GDAL itself
// loaded only by the first registration, with a small block cache.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/bitmap16.h"
#include "platform/gdi/raster_dc.h"
#include "platform/raster/raster_map.h"
#include "tests/support/foreign_program.h"
#include "tests/support/geotiff_writer.h"
#include "tests/support/mapped_libraries.h"
#include "tests/support/own_process.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using gdi::Pixel;
using testing::GeoTiffBands;
using testing::GeoTiffSpec;

constexpr Pixel kUntouched = gdi::PackRgb555(8, 240, 8);

std::vector<std::array<uint8_t, 4>> Palette() {
  std::vector<std::array<uint8_t, 4>> p;
  for (int i = 0; i < 256; ++i) p.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3), 255});
  return p;
}

// The fixtures of the suite: 40 x 30 pixels of 0.01 degree from (10 E, 50 N).
constexpr int kWidth = 40, kHeight = 30;
constexpr double kWest = 10, kNorth = 50, kPixel = 0.01;

GeoTiffSpec Spec(GeoTiffBands bands) {
  GeoTiffSpec s;
  s.width = kWidth;
  s.height = kHeight;
  s.bands = bands;
  s.geoTransform = testing::NorthUpDegrees(kWest, kNorth, kPixel);
  const int n = testing::BandCountOf(bands);
  s.pixel = [n](int x, int y, uint8_t* v) { testing::FillPattern(x, y, v, n); };
  if (bands == GeoTiffBands::kPalette) s.palette = Palette();
  return s;
}

// The colour the raster library must give pixel (x, y) of a fixture.
Pixel Expected(GeoTiffBands bands, int x, int y) {
  uint8_t v[4];
  testing::FillPattern(x, y, v, 4);
  switch (bands) {
    case GeoTiffBands::kGrey:
      return gdi::PackRgb555(v[0], v[0], v[0]);
    case GeoTiffBands::kPalette: {
      const auto e = Palette()[v[0]];
      return gdi::PackRgb555(e[0], e[1], e[2]);
    }
    default:
      return gdi::PackRgb555(v[0], v[1], v[2]);
  }
}

class RasterMapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (testing::GdalMissingUnderEmulator().empty()) {
      ASSERT_TRUE(raster::RegisterGTiff());
    }
    root_ = new testing::TestRoot();
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  static fs::path Make(const std::string& name, const GeoTiffSpec& spec) {
    const fs::path path = root_->Internal() / name;
    EXPECT_TRUE(testing::WriteGeoTiff(path, spec)) << name;
    return path;
  }

  void SetUp() override {
    if (const std::string why = testing::GdalMissingUnderEmulator(); !why.empty()) GTEST_SKIP() << why;
    Canvas(200, 160);
  }
  void Canvas(int w, int h) {
    ASSERT_TRUE(bitmap_.Create(w, h));
    dc_.SelectBitmap(&bitmap_);
    dc_.ClearClipRect();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) bitmap_.Row(y)[x] = kUntouched;
    }
  }
  Pixel At(int x, int y) const { return bitmap_.Row(y)[x]; }

  // Checks every bitmap pixel after drawing the map rectangle into the
  // screen rectangle: inside it, where the pixel centre falls on the raster,
  // the raster pixel under the centre; everywhere else the pixel untouched.
  // Centres within 1e-6 pixel of a raster pixel edge are not judged.
  void ExpectNearest(GeoTiffBands bands, int left, int top, int right, int bottom, const raster::RasterExtent& m) {
    const double ox = (m.minX - kWest) / kPixel, oy = (kNorth - m.maxY) / kPixel;
    const double sx = (m.maxX - m.minX) / kPixel / (right - left), sy = (m.maxY - m.minY) / kPixel / (bottom - top);
    int wrong = 0, drawn = 0;
    for (int y = 0; y < bitmap_.Height(); ++y) {
      for (int x = 0; x < bitmap_.Width(); ++x) {
        const double rx = ox + (x - left + 0.5) * sx, ry = oy + (y - top + 0.5) * sy;
        if (std::fabs(rx - std::round(rx)) < 1e-6 || std::fabs(ry - std::round(ry)) < 1e-6) continue;
        const bool inside = x >= left && x < right && y >= top && y < bottom && rx >= 0 && rx < kWidth &&
                            ry >= 0 && ry < kHeight;
        const Pixel want = inside ? Expected(bands, int(rx), int(ry)) : kUntouched;
        drawn += inside;
        if (At(x, y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 0);
  }

  static testing::TestRoot* root_;
  gdi::Bitmap16 bitmap_;
  gdi::RasterDC dc_;
};
testing::TestRoot* RasterMapTest::root_ = nullptr;

TEST_F(RasterMapTest, ReportsSizeExtentAndCoordinateSystemAsGdalInfoDoes) {
  struct Case {
    const char* name;
    GeoTiffBands bands;
    std::string srs;
    std::array<double, 6> geo;
    const char* wktStart;  // null: no coordinate system
    bool valid;
  };
  const Case cases[] = {
      {"rgb.tif", GeoTiffBands::kRgb, "EPSG:4326", testing::NorthUpDegrees(kWest, kNorth, kPixel), "GEOGCS[", true},
      {"palette.tif", GeoTiffBands::kPalette, "EPSG:4326", testing::NorthUpDegrees(-3.5, 41.25, 0.125), "GEOGCS[",
       true},
      {"grey.tif", GeoTiffBands::kGrey, "EPSG:4326", testing::NorthUpDegrees(170, -40, 0.001), "GEOGCS[", true},
      {"rgba.tif", GeoTiffBands::kRgba, "EPSG:4326", testing::NorthUpDegrees(kWest, kNorth, kPixel), "GEOGCS[", true},
      {"utm.tif", GeoTiffBands::kRgb, "EPSG:32633", {500000, 30, 0, 5540000, 0, -30}, "PROJCS[", true},
      {"nocrs.tif", GeoTiffBands::kRgb, "", testing::NorthUpDegrees(kWest, kNorth, kPixel), nullptr, true},
      {"rotated.tif", GeoTiffBands::kRgb, "EPSG:4326", {kWest, 0.01, 0.002, kNorth, 0.002, -0.01}, "GEOGCS[", false},
      {"twoband.tif", GeoTiffBands::kGreyAlpha, "EPSG:4326", testing::NorthUpDegrees(kWest, kNorth, kPixel),
       "GEOGCS[", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeoTiffSpec spec = Spec(c.bands);
    spec.srs = c.srs;
    spec.geoTransform = c.geo;
    const fs::path path = Make(c.name, spec);
    const testing::GdalInfo info = testing::ReadGdalInfo(path);
    ASSERT_TRUE(info.ok);
    auto dataset = raster::OpenRasterMap(path);
    ASSERT_NE(dataset, nullptr);
    raster::RasterSize size;
    dataset->GetSize(size);
    EXPECT_EQ(size.width, info.width);
    EXPECT_EQ(size.height, info.height);
    raster::RasterExtent e;
    dataset->GetExtent(e);
    if (c.valid) {
      EXPECT_NEAR(e.minX, info.upperLeft[0], 1e-9);
      EXPECT_NEAR(e.maxY, info.upperLeft[1], 1e-9);
      EXPECT_NEAR(e.maxX, info.lowerRight[0], 1e-9);
      EXPECT_NEAR(e.minY, info.lowerRight[1], 1e-9);
    } else {
      // The bounding box holds every corner gdalinfo names.
      EXPECT_LE(e.minX, info.upperLeft[0]);
      EXPECT_GE(e.maxX, info.lowerRight[0]);
      EXPECT_GE(e.maxY, info.upperLeft[1]);
      EXPECT_LE(e.minY, info.lowerRight[1]);
    }
    const std::string wkt = dataset->ProjectionText();
    if (c.wktStart == nullptr) {
      EXPECT_EQ(wkt, "");
    } else {
      EXPECT_EQ(wkt.rfind(c.wktStart, 0), 0u) << wkt;
      EXPECT_NE(wkt.find("DATUM[\"WGS_1984\""), std::string::npos) << wkt;
    }
    EXPECT_EQ(dataset->IsValid(), c.valid);
    dataset->Close();
    EXPECT_FALSE(dataset->IsValid());
    const raster::RasterExtent m{kWest, kWest + 0.1, kNorth - 0.1, kNorth};
    EXPECT_FALSE(dataset->Draw(dc_, 0, 0, 10, 10, m));
  }
}

TEST_F(RasterMapTest, DrawsTheNearestRasterPixelUnderEachPixelCentre) {
  struct Window {
    const char* what;
    int left, top, right, bottom;
    raster::RasterExtent map;
  };
  // Fractional windows at about 0.37, 1, 2.5 and 8 screen pixels per raster
  // pixel, one of them reaching past the raster's edges.
  const Window windows[] = {
      {"0.37", 5, 7, 20, 17, {kWest + 0.013, kWest + 0.4157, kNorth - 0.2893, kNorth - 0.0217}},
      {"1", 30, 20, 70, 50, {kWest + 0.0005, kWest + 0.4005, kNorth - 0.3000, kNorth}},
      {"2.5", 0, 0, 100, 75, {kWest - 0.05, kWest + 0.35, kNorth - 0.28, kNorth + 0.02}},
      {"8", 11, 13, 187, 149, {kWest + 0.1234, kWest + 0.3434, kNorth - 0.2011, kNorth - 0.0311}},
  };
  for (GeoTiffBands bands : {GeoTiffBands::kGrey, GeoTiffBands::kPalette, GeoTiffBands::kRgb}) {
    const fs::path path = Make("nearest.tif", Spec(bands));
    auto dataset = raster::OpenRasterMap(path);
    ASSERT_NE(dataset, nullptr);
    for (const Window& w : windows) {
      SCOPED_TRACE(std::string(w.what) + " bands " + std::to_string(int(bands)));
      Canvas(200, 160);
      EXPECT_TRUE(dataset->Draw(dc_, w.left, w.top, w.right, w.bottom, w.map));
      ExpectNearest(bands, w.left, w.top, w.right, w.bottom, w.map);
    }
  }
}

TEST_F(RasterMapTest, DrawingEqualsGdalTranslateOfTheSameWindow) {
  // Windows on whole raster pixels, at 8, 1 and 0.25 screen pixels per
  // raster pixel; both sides quantised to RGB 5-5-5.
  struct Window {
    int columns, rows;  // raster pixels from (4, 3)
    int width, height;  // screen pixels
  };
  const Window windows[] = {{20, 15, 160, 120}, {36, 27, 36, 27}, {36, 24, 9, 6}};
  for (GeoTiffBands bands : {GeoTiffBands::kRgb, GeoTiffBands::kPalette, GeoTiffBands::kGrey}) {
    const fs::path path = Make("reference.tif", Spec(bands));
    auto dataset = raster::OpenRasterMap(path);
    ASSERT_NE(dataset, nullptr);
    for (const Window& w : windows) {
      SCOPED_TRACE(std::to_string(w.width) + " bands " + std::to_string(int(bands)));
      const raster::RasterExtent m{kWest + 4 * kPixel, kWest + (4 + w.columns) * kPixel,
                                   kNorth - (3 + w.rows) * kPixel, kNorth - 3 * kPixel};
      const testing::ReferenceWindow ref =
          testing::TranslateWindow(path, Spec(bands).geoTransform, m.minX, m.maxY, m.maxX, m.minY, w.width, w.height,
                                    bands == GeoTiffBands::kPalette);
      ASSERT_FALSE(ref.bytes.empty());
      Canvas(200, 160);
      ASSERT_TRUE(dataset->Draw(dc_, 20, 10, 20 + w.width, 10 + w.height, m));
      int wrong = 0;
      for (int y = 0; y < w.height; ++y) {
        for (int x = 0; x < w.width; ++x) {
          const uint8_t* r = &ref.bytes[(size_t(y) * size_t(w.width) + size_t(x)) * size_t(ref.bands)];
          const Pixel want = ref.bands < 3 ? gdi::PackRgb555(r[0], r[0], r[0]) : gdi::PackRgb555(r[0], r[1], r[2]);
          wrong += At(20 + x, 10 + y) != want;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(RasterMapTest, AlphaBlendsOverWhatIsThere) {
  // Columns of alpha 0, 128 and 255. (A GeoTIFF palette holds no alpha.)
  const uint8_t alphas[3] = {0, 128, 255};
  GeoTiffSpec spec = Spec(GeoTiffBands::kRgba);
  spec.width = 3;
  spec.height = 1;
  spec.geoTransform = testing::NorthUpDegrees(0, 1, 1);
  spec.pixel = [&](int x, int, uint8_t* v) {
    v[0] = 248;
    v[1] = 0;
    v[2] = 0;
    v[3] = alphas[x];
  };
  auto dataset = raster::OpenRasterMap(Make("alpha.tif", spec));
  ASSERT_NE(dataset, nullptr);
  ASSERT_TRUE(dataset->IsValid());
  Canvas(3, 1);
  const Pixel below = gdi::PackRgb555(0, 0, 248);
  for (int x = 0; x < 3; ++x) bitmap_.Row(0)[x] = below;
  ASSERT_TRUE(dataset->Draw(dc_, 0, 0, 3, 1, {0, 3, 0, 1}));
  EXPECT_EQ(At(0, 0), below);
  // Half of each: 248 x 128 / 255 = 124.5 rounds to 124 (the 5-bit 31
  // below widens to 255, so its half is 127).
  EXPECT_EQ(At(1, 0), gdi::PackRgb555(124, 0, 127));
  EXPECT_EQ(At(2, 0), gdi::PackRgb555(248, 0, 0));
}

TEST_F(RasterMapTest, DrawsOnlyInsideTheClipRectangleAndTheBitmap) {
  const fs::path path = Make("clip.tif", Spec(GeoTiffBands::kRgb));
  auto dataset = raster::OpenRasterMap(path);
  ASSERT_NE(dataset, nullptr);
  const raster::RasterExtent whole{kWest, kWest + kWidth * kPixel, kNorth - kHeight * kPixel, kNorth};
  // Half outside the bitmap on every side.
  Canvas(40, 30);
  ASSERT_TRUE(dataset->Draw(dc_, -20, -15, 60, 45, whole));
  ExpectNearest(GeoTiffBands::kRgb, -20, -15, 60, 45, whole);
  // The clip rectangle keeps the rest untouched.
  Canvas(40, 30);
  dc_.SetClipRect(gdi::Rect{10, 5, 19, 14});
  ASSERT_TRUE(dataset->Draw(dc_, 0, 0, 40, 30, whole));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x <= 19 && y >= 5 && y <= 14;
      EXPECT_EQ(At(x, y) == kUntouched, !inside) << x << "," << y;
    }
  }
  // Nothing to draw: an empty screen or map rectangle, a map rectangle off
  // the raster, a rectangle off the bitmap.
  Canvas(40, 30);
  dc_.ClearClipRect();
  EXPECT_FALSE(dataset->Draw(dc_, 10, 10, 10, 20, whole));
  EXPECT_FALSE(dataset->Draw(dc_, 0, 0, 40, 30, {kWest, kWest, kNorth - 0.1, kNorth}));
  EXPECT_FALSE(dataset->Draw(dc_, 0, 0, 40, 30, {kWest + 1, kWest + 2, kNorth - 0.1, kNorth}));
  EXPECT_FALSE(dataset->Draw(dc_, 50, 0, 90, 30, whole));
  EXPECT_FALSE(dataset->Draw(dc_, 0, 0, 40, 30, {NAN, kWest + 2, kNorth - 0.1, kNorth}));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y), kUntouched);
  }
}

TEST_F(RasterMapTest, OpensOnlyGeoTiffFilesAndReadsNoSideFiles) {
  EXPECT_EQ(raster::OpenRasterMap(root_->Internal() / "missing.tif"), nullptr);
  EXPECT_EQ(raster::OpenRasterMap(""), nullptr);
  root_->WriteFile("DaVadero/text.tif", std::string("II*\0 not really a GeoTIFF", 26));
  EXPECT_EQ(raster::OpenRasterMap(root_->Internal() / "text.tif"), nullptr);
  // A file another GDAL driver reads (a VRT naming the GeoTIFF) is refused.
  const fs::path tif = Make("side.tif", [] {
    GeoTiffSpec s = Spec(GeoTiffBands::kRgb);
    s.srs = "";
    return s;
  }());
  root_->WriteFile("DaVadero/other.tif",
                   "<VRTDataset rasterXSize=\"1\" rasterYSize=\"1\"><VRTRasterBand dataType=\"Byte\" band=\"1\">"
                   "<SimpleSource><SourceFilename relativeToVRT=\"1\">side.tif</SourceFilename>"
                   "<SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>");
  EXPECT_EQ(raster::OpenRasterMap(root_->Internal() / "other.tif"), nullptr);
  EXPECT_EQ(raster::OpenRasterMap("/vsimem/side.tif"), nullptr);
  // A coordinate system in a side file (.aux.xml), which GDAL itself would
  // use, is not taken.
  root_->WriteFile("DaVadero/side.tif.aux.xml", "<PAMDataset><SRS>EPSG:4326</SRS></PAMDataset>");
  std::string described;
  if (FILE* pipe = popen(("gdalinfo '" + tif.string() + "' 2>/dev/null").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) described += line;
    pclose(pipe);
  }
  ASSERT_NE(described.find("WGS 84"), std::string::npos);
  auto dataset = raster::OpenRasterMap(tif);
  ASSERT_NE(dataset, nullptr);
  EXPECT_STREQ(dataset->ProjectionText(), "");
}

TEST(RasterLibraryTest, GdalIsLoadedByTheFirstRegistrationWithASmallBlockCache) {
  if (const std::string why = testing::GdalMissingUnderEmulator(); !why.empty()) GTEST_SKIP() << why;
  // Other tests of the program load GDAL: the test runs where none ran.
  if (!testing::InOwnProcess()) return;
  ASSERT_FALSE(testing::IsLibraryMapped("libgdal.so")) << "a process of its own starts without GDAL";
  // Nothing to open yet: no GDAL.
  EXPECT_EQ(raster::OpenRasterMap("/nonexistent/map.tif"), nullptr);
  EXPECT_FALSE(testing::IsLibraryMapped("libgdal.so"));
  std::string error = "untouched";
  ASSERT_TRUE(raster::RegisterGTiff(&error));
  EXPECT_EQ(error, "untouched");
  EXPECT_TRUE(testing::IsLibraryMapped("libgdal.so"));
  ASSERT_TRUE(raster::RegisterGTiff());  // a second call only checks

  // GDAL's own view of its block cache (the library the program loaded).
  void* gdal = dlopen(OSTREL_GDAL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(gdal, nullptr);
  using CacheMax = int64_t (*)();
  const auto cacheMax = reinterpret_cast<CacheMax>(dlsym(gdal, "GDALGetCacheMax64"));
  ASSERT_NE(cacheMax, nullptr);
  EXPECT_GT(cacheMax(), 0);
  EXPECT_LE(cacheMax(), int64_t{8} << 20) << "a few megabytes, not GDAL's share of the host's memory";
  dlclose(gdal);
}

}  // namespace
}  // namespace ostrel
