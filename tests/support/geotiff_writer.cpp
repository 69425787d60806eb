/*
 * Makes GeoTIFF files for tests and reads them back through the GDAL command line tools, so that
 * results can be compared with a separate run of GDAL. WriteGeoTiff lays the pixels out as raw
 * bytes, describes them in a VRT text and has gdal_translate convert that. ReadGdalInfo and
 * TranslateWindow ask the tools for a file's size and corners or for a resampled window.
 * Intermediate files live in a Scratch folder that goes with the call.
 */
#include "tests/support/geotiff_writer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;

// Inside single quotes the shell takes everything literally except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// 17 significant digits bring any finite double back unchanged when the text is parsed, so tool
// arguments lose nothing: 0.1 is written as 0.10000000000000001.
std::string ExactNumber(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// Success is exit code 0 alone; the tool's messages are discarded.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A scratch folder for one tool run, removed when it goes.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "ostrel-gdal-XXXXXX").string();
    // mkdtemp replaces the X's in place. On failure path_ stays empty, which callers must check
    // before use.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const char* ColorInterp(GeoTiffBands bands, int band) {
  switch (bands) {
    case GeoTiffBands::kGrey:
      return "Gray";
    case GeoTiffBands::kPalette:
      return "Palette";
    case GeoTiffBands::kGreyAlpha:
      return band == 0 ? "Gray" : "Alpha";
    case GeoTiffBands::kRgb:
    case GeoTiffBands::kRgba:
      return band == 0 ? "Red" : band == 1 ? "Green" : band == 2 ? "Blue" : "Alpha";
  }
  return "Undefined";
}

// Describes the raw file as pixel-interleaved bytes: band b starts at byte b, and its samples are
// `bands` bytes apart. With 3 bands and a width of 10, a line takes 30 bytes. The SRS text goes
// into the XML as it stands, so it must need no escaping.
std::string Vrt(const GeoTiffSpec& spec, const std::string& rawName) {
  const int bands = BandCountOf(spec.bands);
  std::ostringstream v;
  v << "<VRTDataset rasterXSize=\"" << spec.width << "\" rasterYSize=\"" << spec.height << "\">\n";
  if (!spec.srs.empty()) v << "  <SRS>" << spec.srs << "</SRS>\n";
  v << "  <GeoTransform>";
  for (int i = 0; i < 6; ++i) v << (i ? ", " : "") << ExactNumber(spec.geoTransform[size_t(i)]);
  v << "</GeoTransform>\n";
  for (int b = 0; b < bands; ++b) {
    v << "  <VRTRasterBand dataType=\"Byte\" band=\"" << b + 1 << "\" subClass=\"VRTRawRasterBand\">\n"
      << "    <ColorInterp>" << ColorInterp(spec.bands, b) << "</ColorInterp>\n";
    if (spec.bands == GeoTiffBands::kPalette) {
      v << "    <ColorTable>\n";
      for (const auto& e : spec.palette) {
        v << "      <Entry c1=\"" << int(e[0]) << "\" c2=\"" << int(e[1]) << "\" c3=\"" << int(e[2]) << "\" c4=\""
          << int(e[3]) << "\"/>\n";
      }
      v << "    </ColorTable>\n";
    }
    v << "    <SourceFilename relativetoVRT=\"1\">" << rawName << "</SourceFilename>\n"
      << "    <ImageOffset>" << b << "</ImageOffset>\n"
      << "    <PixelOffset>" << bands << "</PixelOffset>\n"
      << "    <LineOffset>" << bands * spec.width << "</LineOffset>\n"
      << "  </VRTRasterBand>\n";
  }
  v << "</VRTDataset>\n";
  return v.str();
}

}  // namespace

int BandCountOf(GeoTiffBands bands) {
  switch (bands) {
    case GeoTiffBands::kGrey:
    case GeoTiffBands::kPalette:
      return 1;
    case GeoTiffBands::kGreyAlpha:
      return 2;
    case GeoTiffBands::kRgb:
      return 3;
    case GeoTiffBands::kRgba:
      return 4;
  }
  return 0;
}

bool WriteGeoTiff(const fs::path& path, const GeoTiffSpec& spec) {
  Scratch scratch;
  if (scratch.Path().empty() || spec.width <= 0 || spec.height <= 0 || !spec.pixel) return false;
  const int bands = BandCountOf(spec.bands);
  std::vector<uint8_t> raw(size_t(spec.width) * size_t(spec.height) * size_t(bands));
  for (int y = 0; y < spec.height; ++y) {
    // The callback gets the address of its pixel's first sample and has to fill one byte for each
    // band. With 3 bands and a width of 10, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
    for (int x = 0; x < spec.width; ++x) spec.pixel(x, y, &raw[(size_t(y) * size_t(spec.width) + size_t(x)) * size_t(bands)]);
  }
  {
    // The inner block closes both files, and so flushes them, before gdal_translate opens them.
    std::ofstream out(scratch.Path() / "pixels.raw", std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    std::ofstream vrt(scratch.Path() / "pixels.vrt");
    vrt << Vrt(spec, "pixels.raw");
    if (!out || !vrt) return false;
  }
  std::error_code ec;
  // Removed first, so that a file from an earlier run cannot pass for this run's result.
  fs::remove(path, ec);
  std::string options;
  for (const std::string& o : spec.options) options += " -co " + Quote(o);
  return Run("gdal_translate -q -of GTiff" + options + " " + Quote((scratch.Path() / "pixels.vrt").string()) + " " +
             Quote(path.string()));
}

// Values wrap at 256 and differ by band, so swapped bands or shifted pixels show up: at (10, 5)
// band 0 is 425 - 256 = 169, band 1 is 130 ^ 145 = 19 and band 2 is 225. A fourth band is opaque
// alpha.
uint8_t PatternByte(int x, int y, int band) {
  switch (band) {
    case 0:
      return uint8_t(x * 37 + y * 11);
    case 1:
      return uint8_t((x * 13) ^ (y * 29));
    case 2:
      return uint8_t((x + y * 7) * 5);
    default:
      return 255;
  }
}

void FillPattern(int x, int y, uint8_t* sample, int bands) {
  for (int b = 0; b < bands; ++b) sample[b] = PatternByte(x, y, b);
}

// Follows GDAL's order, with the two rotation terms 0 and a negative row step because rows run
// south: (10, 50, 0.5) gives {10, 0.5, 0, 50, 0, -0.5}.
std::array<double, 6> NorthUpDegrees(double west, double north, double degrees) {
  return {west, degrees, 0, north, 0, -degrees};
}

// A small Python script cuts the JSON down to one line of six numbers, using repr so that the
// corners keep full precision. `ok` is set only when all six parse; otherwise the other fields are
// not to be relied on.
GdalInfo ReadGdalInfo(const fs::path& path) {
  GdalInfo info;
  const std::string command =
      "gdalinfo -json " + Quote(path.string()) +
      " 2>/dev/null | " OSTREL_PYTHON " -c 'import json,sys; d=json.load(sys.stdin); c=d[\"cornerCoordinates\"]; "
      "print(d[\"size\"][0], d[\"size\"][1], repr(c[\"upperLeft\"][0]), repr(c[\"upperLeft\"][1]), "
      "repr(c[\"lowerRight\"][0]), repr(c[\"lowerRight\"][1]))' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return info;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  if (read && std::sscanf(line, "%d %d %lf %lf %lf %lf", &info.width, &info.height, &info.upperLeft[0],
                          &info.upperLeft[1], &info.lowerRight[0], &info.lowerRight[1]) == 6) {
    info.ok = true;
  }
  return info;
}

ReferenceWindow TranslateWindow(const fs::path& path, const std::array<double, 6>& geoTransform, double west,
                                double north, double east, double south, int width, int height, bool expandPalette) {
  ReferenceWindow window;
  Scratch scratch;
  if (scratch.Path().empty()) return window;
  const fs::path out = scratch.Path() / "window.raw";
  // Turns map bounds into pixel positions, which may be fractional. With an origin of 10 and
  // pixels of 0.5, west 11 and east 13 give 2 and 6, a window 4 pixels wide. The rotation terms
  // are not used, so the raster must be north-up.
  const double x0 = (west - geoTransform[0]) / geoTransform[1], x1 = (east - geoTransform[0]) / geoTransform[1];
  const double y0 = (north - geoTransform[3]) / geoTransform[5], y1 = (south - geoTransform[3]) / geoTransform[5];
  const std::string command = "gdal_translate -q -of ENVI -co INTERLEAVE=BIP -r near" +
                              std::string(expandPalette ? " -expand rgba" : "") + " -srcwin " + ExactNumber(x0) +
                              " " + ExactNumber(y0) + " " + ExactNumber(x1 - x0) + " " + ExactNumber(y1 - y0) + " -outsize " +
                              std::to_string(width) + " " + std::to_string(height) + " " + Quote(path.string()) +
                              " " + Quote(out.string());
  if (!Run(command)) return window;
  std::ifstream in(out, std::ios::binary);
  window.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const size_t pixels = size_t(width) * size_t(height);
  // The band count comes from the file size: 64 bytes for 4 x 4 pixels make 4 bands. A size that
  // does not divide evenly returns an empty window.
  if (pixels == 0 || window.bytes.empty() || window.bytes.size() % pixels != 0) {
    window.bytes.clear();
    return window;
  }
  window.bands = int(window.bytes.size() / pixels);
  return window;
}

}  // namespace ostrel::testing
