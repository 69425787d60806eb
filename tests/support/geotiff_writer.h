// GeoTIFF fixtures made by GDAL's own utilities: the pixels are written raw
// with a small VRT description beside them (coordinate system, geotransform,
// colour interpretation, palette), and gdal_translate turns that into the
// GeoTIFF. Also GDAL's view of a file (gdalinfo -json) and its reference
// resampling of a window (gdal_translate -srcwin -outsize -r near), which
// the raster tests compare with.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ostrel::testing {

enum class GeoTiffBands {
  kGrey,     // one band, grey
  kPalette,  // one band with an RGBA colour table
  kGreyAlpha,
  kRgb,
  kRgba,
};
int BandCountOf(GeoTiffBands bands);

struct GeoTiffSpec {
  int width = 1;
  int height = 1;
  GeoTiffBands bands = GeoTiffBands::kRgb;
  // GDAL's geotransform: x origin, pixel width, row rotation, y origin,
  // column rotation, pixel height (negative for north-up).
  std::array<double, 6> geoTransform = {0, 1, 0, 0, 0, -1};
  // Any coordinate system GDAL takes ("EPSG:4326"); empty for none.
  std::string srs = "EPSG:4326";
  // The band values of pixel (x, y), BandCountOf(bands) bytes.
  std::function<void(int x, int y, uint8_t* sample)> pixel;
  // The colour table of kPalette: c1..c4 (red, green, blue, alpha).
  std::vector<std::array<uint8_t, 4>> palette;
  // GeoTIFF creation options ("TILED=YES", "COMPRESS=DEFLATE").
  std::vector<std::string> options;
};

// Writes the GeoTIFF; false when GDAL's tools failed.
bool WriteGeoTiff(const std::filesystem::path& path, const GeoTiffSpec& spec);

// A pattern for fixtures in which neighbouring pixels differ in every band:
// band b (0..3) of pixel (x, y); band 3 (alpha) is always 255.
uint8_t PatternByte(int x, int y, int band);
// Fills `bands` bytes of pixel (x, y) with the pattern.
void FillPattern(int x, int y, uint8_t* sample, int bands);

// A north-up geographic geotransform whose top-left corner is (west,
// north), with square pixels of `degrees`.
std::array<double, 6> NorthUpDegrees(double west, double north, double degrees);

// What gdalinfo -json reports of a file.
struct GdalInfo {
  bool ok = false;
  int width = 0, height = 0;
  double upperLeft[2] = {};
  double lowerRight[2] = {};
};
GdalInfo ReadGdalInfo(const std::filesystem::path& path);

// gdal_translate's nearest-neighbour resampling of the map window (west,
// north, east, south) of a north-up raster with the given geotransform to
// width x height pixels: the bytes pixel by pixel (palettes expanded to
// RGBA), or empty when the tool failed. The window goes to the tool as
// -srcwin in fractional raster pixels (-projwin would snap it to whole pixels
// for nearest-neighbour resampling).
struct ReferenceWindow {
  int bands = 0;
  std::vector<uint8_t> bytes;
};
ReferenceWindow TranslateWindow(const std::filesystem::path& path, const std::array<double, 6>& geoTransform,
                                double west, double north, double east, double south, int width, int height,
                                bool expandPalette);

}  // namespace ostrel::testing
