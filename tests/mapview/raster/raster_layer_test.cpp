// The raster map layer: which files it accepts (a geographic WGS 84 GeoTIFF
// with a plain .tif name, north-up), where the raster lands in the map image
// for a view (its pixels at the image points of their positions, compared
// with gdal_translate's resampling of the window), the zoom-ratio limits,
// the outline, a raster off the window or a turned view, the stored raster
// map of the settings, and damaged files. Fixtures are made with GDAL's own
// tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/device/device_display.h"
#include "frame/settings/settings_store.h"
#include "mapview/raster/raster_layer.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/storage/device_root.h"
#include "tests/mapview/canvas_fixture.h"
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

constexpr int kMapColour = 9;  // what the vector map left in the image

Pixel PatternPixel(int x, int y) {
  return gdi::PackRgb555(testing::PatternByte(x, y, 0), testing::PatternByte(x, y, 1), testing::PatternByte(x, y, 2));
}

// An RGB raster of width x height pixels of `degrees` from (west, north).
GeoTiffSpec Rgb(int width, int height, double west, double north, double degrees) {
  GeoTiffSpec s;
  s.width = width;
  s.height = height;
  s.bands = GeoTiffBands::kRgb;
  s.geoTransform = testing::NorthUpDegrees(west, north, degrees);
  s.pixel = [](int x, int y, uint8_t* v) { testing::FillPattern(x, y, v, 3); };
  return s;
}

class RasterLayerTest : public testing::CanvasTest {
 protected:
  void SetUp() override {
    if (const std::string why = testing::GdalMissingUnderEmulator(); !why.empty()) GTEST_SKIP() << why;
    CanvasTest::SetUp();
    storage::SetDeviceRoot(root_.Path());
    set_.Transform = new MapTransform();
    SetCurrentMapSet(&set_);
    MapViewCentre() = MapViewCentreRecord();
    Paint(0, 0, 383, 383, kMapColour);
  }
  void TearDown() override {
    GetRasterLayer().Close();
    SetCurrentMapSet(nullptr);
    MapViewCentre() = MapViewCentreRecord();
    CanvasTest::TearDown();
  }

  // A GeoTIFF on the internal storage; its device path.
  std::string Make(const std::string& name, const GeoTiffSpec& spec) {
    EXPECT_TRUE(testing::WriteGeoTiff(root_.Internal() / name, spec)) << name;
    return "DaVadero\\" + name;
  }
  // North up, `scale` map image pixels per degree on both axes, the position
  // (longitude, latitude) at the image centre, and the whole image as the
  // viewport (as the map render leaves it).
  void View(double longitude, double latitude, double scale) {
    set_.Transform->SetScaleAndCentre(191, 191, longitude, -latitude, scale, 0);
    set_.Transform->SetViewport(MakeRect(0, 0, 383, 383));
    MapViewCentre().Longitude = longitude;
  }
  static std::vector<Pixel> MapImage() { return Pixels(0, 0, 383, 383); }

  testing::TestRoot root_{true};
  MapSet set_;
};

TEST_F(RasterLayerTest, AcceptsOnlyPlainTifNamesOfGeographicWgs84NorthUpRasters) {
  GeoTiffSpec good = Rgb(8, 6, 10, 50, 0.01);
  GeoTiffSpec utm = good;
  utm.srs = "EPSG:32632";  // UTM 32 N on WGS 84: metres, not degrees
  utm.geoTransform = {500000, 30, 0, 5540000, 0, -30};
  GeoTiffSpec nad27 = good;
  nad27.srs = "EPSG:4267";
  GeoTiffSpec none = good;
  none.srs = "";
  GeoTiffSpec rotated = good;
  rotated.geoTransform = {10, 0.01, 0.001, 50, 0.001, -0.01};
  GeoTiffSpec twoBands = good;
  twoBands.bands = GeoTiffBands::kGreyAlpha;
  twoBands.pixel = [](int, int, uint8_t* v) { v[0] = v[1] = 200; };
  GeoTiffSpec pastTheDateLine = Rgb(8, 6, 179.99, 50, 0.5);
  GeoTiffSpec southUp = good;
  southUp.geoTransform = {10, 0.01, 0, 49.94, 0, 0.01};
  Make("good.tif", good);
  Make("upper.TIF", good);
  Make("long.tiff", good);
  Make("good.png", good);  // a GeoTIFF by another name
  ASSERT_TRUE(testing::WriteGeoTiff(root_.Card() / "card.tif", good));
  Make("utm.tif", utm);
  Make("nad27.tif", nad27);
  Make("none.tif", none);
  Make("rotated.tif", rotated);
  Make("twobands.tif", twoBands);
  Make("dateline.tif", pastTheDateLine);
  Make("southup.tif", southUp);
  root_.WriteFile("DaVadero/empty.tif", "");
  struct Case {
    const char* path;
    int accepted;
  } cases[] = {
      {"DaVadero\\good.tif", 1},     {"DaVadero\\upper.TIF", 1},   {"DaVadero\\long.tiff", 1},
      {"SD Card\\card.tif", 1},      {"DaVadero\\good.png", 0},    {"DaVadero\\utm.tif", 0},
      {"DaVadero\\nad27.tif", 0},    {"DaVadero\\none.tif", 0},    {"DaVadero\\rotated.tif", 0},
      {"DaVadero\\twobands.tif", 0}, {"DaVadero\\dateline.tif", 0}, {"DaVadero\\southup.tif", 0},
      {"DaVadero\\empty.tif", 0},    {"DaVadero\\missing.tif", 0}, {"DaVadero\\..\\DaVadero\\good.tif", 0},
      {"\\good.tif", 0},             {"good.tif", 0},              {"DaVadero\\.tif", 0},
      {"DaVadero\\a:b.tif", 0},      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RasterLayer& layer = GetRasterLayer();
    EXPECT_EQ(layer.Open(c.path), c.accepted);
    EXPECT_EQ(layer.IsOpen(), c.accepted == 1);
    EXPECT_EQ(layer.LastOpenPath(), c.path);
    if (c.accepted) {
      EXPECT_EQ(std::string(layer.Datum().name, 5), "WGS84");
    }
    layer.Close();
    EXPECT_FALSE(layer.IsOpen());
  }
}

TEST(RasterLayerRulesTest, WgsGeographicWktAndFileNames) {
  const std::string wgs84 =
      "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
      "UNIT[\"degree\",0.0174532925199433],AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST]]";
  struct Case {
    std::string wkt;
    bool accepted;
  } cases[] = {
      {wgs84, true},
      {"  " + wgs84, true},
      {"PROJCS[\"WGS 84 / UTM zone 32N\"," + wgs84 + ",PROJECTION[\"Transverse_Mercator\"]]", false},
      {"GEOGCS[\"NAD27\",DATUM[\"North_American_Datum_1927\",SPHEROID[\"Clarke 1866\",6378206.4,294.97]],"
       "UNIT[\"degree\",0.0174532925199433]]",
       false},
      {"GEOGCS[\"WGS 84 grads\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
       "UNIT[\"grad\",0.015707963267949]]",
       false},
      {"", false},
      {"GEOGCS[", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWgs84GeographicWkt(c.wkt), c.accepted) << c.wkt;

  EXPECT_TRUE(IsRasterMapFileName("DaVadero\\x.tif"));
  EXPECT_TRUE(IsRasterMapFileName("x.TiFf"));
  EXPECT_FALSE(IsRasterMapFileName("DaVadero\\x.tif.png"));
  EXPECT_FALSE(IsRasterMapFileName("DaVadero\\x/y.tif"));
  EXPECT_FALSE(IsRasterMapFileName("DaVadero\\..tif"));
  EXPECT_FALSE(IsRasterMapFileName("DaVadero\\"));
}

TEST_F(RasterLayerTest, DrawsEachRasterPixelAtTheImagePointOfItsPosition) {
  // 40 x 30 pixels of 0.01 degree from (10 E, 50 N), 2.7 image pixels per
  // raster pixel, the view centre a little off the raster's own.
  ASSERT_EQ(GetRasterLayer().Open(Make("town.tif", Rgb(40, 30, 10, 50, 0.01))), 1);
  View(10.2013, 49.8571, 270);
  DrawRasterMapLayer();
  const MapImagePoint nw = GeoToScreen(10, 50), se = GeoToScreen(10.4, 49.7);
  int checked = 0;
  for (int j = 0; j < 30; ++j) {
    for (int i = 0; i < 40; ++i) {
      const MapImagePoint p = GeoToScreen(10 + (i + 0.5) * 0.01, 50 - (j + 0.5) * 0.01);
      // The outline runs along the raster's first column and row.
      if (std::abs(p.x - nw.x) <= 1 || std::abs(p.y - nw.y) <= 1) continue;
      EXPECT_EQ(At(p.x, p.y), PatternPixel(i, j)) << i << "," << j;
      ++checked;
    }
  }
  EXPECT_GE(checked, 39 * 29);
  // Around it the map is as the vector map left it; the outline runs in the
  // foreground colour just outside the raster's east and south edges.
  const Pixel map = Logical(kMapColour), outline = Logical(GetForegroundColor());
  EXPECT_EQ(At(nw.x - 3, (nw.y + se.y) / 2), map);
  EXPECT_EQ(At((nw.x + se.x) / 2, se.y + 3), map);
  EXPECT_EQ(Count(outline, se.x - 1, nw.y + 5, se.x + 1, se.y - 5), se.y - 5 - (nw.y + 5) + 1);
  EXPECT_EQ(Count(outline, nw.x + 5, se.y - 1, se.x - 5, se.y + 1), se.x - 5 - (nw.x + 5) + 1);
  EXPECT_EQ(Count(outline, nw.x - 1, nw.y + 5, nw.x + 1, se.y - 5), se.y - 5 - (nw.y + 5) + 1);
}

TEST_F(RasterLayerTest, WindowEqualsGdalTranslateOfTheSameWindow) {
  // A raster wider than the window at about 0.73 image pixels per raster
  // pixel: the whole window shows it.
  const GeoTiffSpec wide = Rgb(400, 420, 9, 51, 0.01);
  const std::string path = Make("wide.tif", wide);
  ASSERT_EQ(GetRasterLayer().Open(path), 1);
  View(10.8137, 49.1711, 73);
  DrawRasterMapLayer();
  SurfaceRect w;
  GetMapWindowRect(w);
  const int width = w.right - w.left + 1, height = w.bottom - w.top + 1;
  const MapPoint nw = set_.Transform->ScreenToMapD(w.left - 0.5, w.top - 0.5);
  const MapPoint se = set_.Transform->ScreenToMapD(w.right + 0.5, w.bottom + 0.5);
  const testing::ReferenceWindow ref = testing::TranslateWindow(root_.Internal() / "wide.tif", wide.geoTransform, nw.X,
                                                                -nw.Y, se.X, -se.Y, width, height, false);
  ASSERT_EQ(ref.bands, 3);
  // Every pixel of the window equals the reference.
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* r = &ref.bytes[(size_t(y) * size_t(width) + size_t(x)) * 3];
      wrong += At(w.left + x, w.top + y) != gdi::PackRgb555(r[0], r[1], r[2]);
    }
  }
  EXPECT_EQ(wrong, 0);
  // Outside the window the map image is untouched.
  EXPECT_EQ(At(w.left - 1, 191), Logical(kMapColour));
  EXPECT_EQ(At(w.right + 1, 191), Logical(kMapColour));
  EXPECT_EQ(At(191, w.top - 1), Logical(kMapColour));
  EXPECT_EQ(At(191, w.bottom + 1), Logical(kMapColour));
}

TEST_F(RasterLayerTest, DrawnOnlyFromAnEighthToEightImagePixelsPerRasterPixel) {
  // A grey raster of 1000 x 1000 pixels, one degree square, and one of 20 x
  // 20 pixels of 0.01 degree; the image point at the centre tells whether
  // the raster was drawn, the outline is there either way.
  GeoTiffSpec big;
  big.width = big.height = 1000;
  big.bands = GeoTiffBands::kGrey;
  big.geoTransform = testing::NorthUpDegrees(10, 50.5, 0.001);
  big.pixel = [](int, int, uint8_t* v) { v[0] = 200; };
  GeoTiffSpec small = big;
  small.width = small.height = 20;
  small.geoTransform = testing::NorthUpDegrees(10.4, 50.1, 0.01);
  const std::string bigPath = Make("big.tif", big), smallPath = Make("small.tif", small);
  struct Case {
    const std::string* path;
    double scale;  // image pixels per degree
    int shown;     // image pixels the raster spans
    bool drawn;
  } cases[] = {
      {&bigPath, 100, 100, false}, {&bigPath, 124, 124, false}, {&bigPath, 125, 125, true},
      {&bigPath, 1000, 1000, true}, {&smallPath, 800, 160, true}, {&smallPath, 805, 161, false},
  };
  const Pixel grey = gdi::PackRgb555(200, 200, 200), outline = Logical(GetForegroundColor());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Paint(0, 0, 383, 383, kMapColour);
    ASSERT_EQ(GetRasterLayer().Open(*c.path), 1);
    View(10.5, 50, c.scale);
    DrawRasterMapLayer();
    EXPECT_EQ(At(191, 191) == grey, c.drawn);
    EXPECT_EQ(At(191, 191) == Logical(kMapColour), !c.drawn);
    const int west = 191 - c.shown / 2;
    if (west >= 72) {
      EXPECT_EQ(At(west, 191), outline);
      EXPECT_EQ(At(west - 1, 191), Logical(kMapColour));
      EXPECT_EQ(At(west + c.shown, 191), outline);
    }
  }
}

TEST_F(RasterLayerTest, NothingDrawnOffTheWindowOrOnATurnedView) {
  ASSERT_EQ(GetRasterLayer().Open(Make("town.tif", Rgb(40, 30, 10, 50, 0.01))), 1);
  const std::vector<Pixel> before = MapImage();
  // West of the window, past its bottom, and in another part of the world.
  View(10.9, 49.85, 270);
  DrawRasterMapLayer();
  View(10.2, 49.2, 270);
  DrawRasterMapLayer();
  View(-70, -30, 270);
  DrawRasterMapLayer();
  EXPECT_EQ(MapImage(), before);
  // Over the raster, turned by a heading: neither raster nor outline.
  View(10.2, 49.85, 270);
  ASSERT_NE(RotateMapView(30, 191, 191), 0);
  ASSERT_NE(IsMapRotated(), 0);
  DrawRasterMapLayer();
  EXPECT_EQ(MapImage(), before);
  // Without a map set, or after closing, nothing either.
  View(10.2, 49.85, 270);
  SetCurrentMapSet(nullptr);
  DrawRasterMapLayer();
  SetCurrentMapSet(&set_);
  GetRasterLayer().Close();
  DrawRasterMapLayer();
  EXPECT_EQ(MapImage(), before);
}

TEST_F(RasterLayerTest, OpeningASecondFileClosesTheFirstEvenWhenItFails) {
  const std::string good = Make("town.tif", Rgb(40, 30, 10, 50, 0.01));
  GeoTiffSpec utm = Rgb(4, 4, 0, 0, 1);
  utm.srs = "EPSG:32632";
  const std::string bad = Make("utm.tif", utm);
  RasterLayer& layer = GetRasterLayer();
  ASSERT_EQ(layer.Open(good), 1);
  EXPECT_EQ(layer.Open(bad), 0);
  EXPECT_FALSE(layer.IsOpen());
  View(10.2, 49.85, 270);
  const std::vector<Pixel> before = MapImage();
  DrawRasterMapLayer();
  EXPECT_EQ(MapImage(), before);
  ASSERT_EQ(layer.Open(good), 1);
  EXPECT_EQ(layer.Open("DaVadero\\missing.tif"), 0);
  EXPECT_FALSE(layer.IsOpen());
}

TEST_F(RasterLayerTest, StoredRasterMapOpensFromTheSettingsAndAsksForARedraw) {
  ASSERT_TRUE(testing::WriteGeoTiff(root_.Card() / "town.tif", Rgb(40, 30, 10, 50, 0.01)));
  struct Case {
    const char* name;
    int32_t root;
    bool open;
  } cases[] = {{"town.tif", 2, true}, {"town.tif", 0, false}, {"", 2, false}, {"..\\town.tif", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMapRefresh(~0u);
    WriteSettingText(setting::RasterMapFile, c.name);
    WriteSetting(setting::RasterMapStorage, c.root);
    OpenStoredRasterMap();
    EXPECT_EQ(GetRasterLayer().IsOpen(), c.open);
    EXPECT_EQ(GetMapRefresh() & kMapRefreshFull, kMapRefreshFull);
  }
}

TEST_F(RasterLayerTest, GdalIsLoadedOnlyWhenARasterMapFileIsOpened) {
  // Other tests of the program load GDAL: the test runs where none ran.
  if (!testing::InOwnProcess()) return;
  ASSERT_FALSE(testing::IsLibraryMapped("libgdal.so")) << "a process of its own starts without GDAL";
  Make("town.tif", Rgb(40, 30, 10, 50, 0.01));
  root_.WriteFile("DaVadero/notes.txt", "not a raster");
  // No raster map stored, or one that cannot be a raster map file: the
  // start-up's open and the layer leave GDAL unloaded.
  struct Case {
    const char* name;
    int32_t root;
  } cases[] = {{"", 0}, {"missing.tif", 0}, {"town.tif", 2}, {"..\town.tif", 0}, {"notes.txt", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettingText(setting::RasterMapFile, c.name);
    WriteSetting(setting::RasterMapStorage, c.root);
    OpenStoredRasterMap();
    EXPECT_FALSE(GetRasterLayer().IsOpen());
    EXPECT_FALSE(testing::IsLibraryMapped("libgdal.so"));
  }
  // The stored raster map: GDAL is loaded, and the raster is drawn.
  WriteSettingText(setting::RasterMapFile, "town.tif");
  WriteSetting(setting::RasterMapStorage, int32_t{0});
  OpenStoredRasterMap();
  ASSERT_TRUE(GetRasterLayer().IsOpen());
  EXPECT_TRUE(testing::IsLibraryMapped("libgdal.so"));
  View(10.2, 49.85, 270);
  const std::vector<Pixel> before = MapImage();
  DrawRasterMapLayer();
  EXPECT_NE(MapImage(), before);
}

TEST_F(RasterLayerTest, DamagedFilesAreRefusedOrDrawnNeverACrash) {
  // A striped and a tiled, compressed GeoTIFF cut short and with bytes
  // changed all through.
  GeoTiffSpec tiled = Rgb(40, 36, 10, 50, 0.01);
  tiled.options = {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16", "COMPRESS=DEFLATE"};
  std::vector<std::string> damaged;
  for (const auto& [name, spec] : {std::pair{"plain.tif", Rgb(24, 18, 10, 50, 0.01)}, std::pair{"tiled.tif", tiled}}) {
    Make(name, spec);
    std::ifstream in(root_.Internal() / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    for (size_t cut : {size_t(0), size_t(4), size_t(8), size_t(64), size_t(200), bytes.size() / 2, bytes.size() - 1})
      damaged.push_back(bytes.substr(0, cut));
    for (int k = 0; k < 48; ++k) {
      std::string d = bytes;
      // Header and directory bytes most often, then anywhere.
      const size_t at = k < 24 ? size_t(k * 7 % 200) : size_t(k) * 7919 % d.size();
      d[at] = char(uint8_t(d[at]) ^ uint8_t(k * 37 + 1));
      damaged.push_back(d);
    }
  }
  View(10.12, 49.91, 270);
  int opened = 0;
  for (size_t i = 0; i < damaged.size(); ++i) {
    root_.WriteFile("DaVadero/damaged.tif", damaged[i]);
    const int accepted = GetRasterLayer().Open("DaVadero\\damaged.tif");
    EXPECT_EQ(GetRasterLayer().IsOpen(), accepted == 1);
    DrawRasterMapLayer();
    opened += accepted;
  }
  // Some damage leaves the file readable, some does not.
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, int(damaged.size()));
}

}  // namespace
}  // namespace ostrel
