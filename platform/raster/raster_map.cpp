#include "platform/raster/raster_map.h"

#include <dlfcn.h>
#include <gdal.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_frmts.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ostrel::raster {
namespace {

// The GDAL functions the library calls. The program does not link GDAL: the
// installed libgdal (the one the program was built against) is loaded the
// first time a raster map is opened, so that a run that never opens one maps
// none of GDAL and its own many libraries.
#define OSTREL_GDAL_FUNCTIONS(X)                                                                                  \
  X(CPLQuietErrorHandler) X(CPLSetConfigOption) X(CPLSetErrorHandler) X(GDALClose) X(GDALDatasetRasterIOEx)        \
  X(GDALGetColorEntry) X(GDALGetColorEntryCount) X(GDALGetDriverByName) X(GDALGetGeoTransform)                     \
  X(GDALGetPaletteInterpretation) X(GDALGetRasterBand) X(GDALGetRasterColorInterpretation)                         \
  X(GDALGetRasterColorTable) X(GDALGetRasterCount) X(GDALGetRasterDataType) X(GDALGetRasterXSize)                  \
  X(GDALGetRasterYSize) X(GDALGetSpatialRef) X(GDALOpenEx) X(GDALRegister_GTiff) X(GDALSetCacheMax64)              \
  X(OSRExportToWktEx) X(VSIFree)

struct GdalApi {
#define OSTREL_GDAL_POINTER(name) decltype(&::name) name = nullptr;
  OSTREL_GDAL_FUNCTIONS(OSTREL_GDAL_POINTER)
#undef OSTREL_GDAL_POINTER
};

// GDAL's block cache, which keeps decoded tiles and strips of the open
// rasters. GDAL's own default is 5 % of the host's memory, which panning
// over a large raster fills (hundreds of megabytes, on a device of 64). 4 MB
// hold the blocks of a screenful at one raster pixel a screen pixel twice
// over; zoomed far out, where a screenful spans many more blocks, they are
// decoded again rather than kept.
constexpr int64_t kBlockCacheBytes = int64_t{4} << 20;

// The functions of the loaded library; null until it has been loaded.
const GdalApi* gLoaded = nullptr;

// Loads the library once. A failed load is tried again at the next call (it
// may have been installed meanwhile); `error` then says why it failed.
const GdalApi* LoadGdal(std::string& error) {
  static GdalApi api;
  if (gLoaded != nullptr) return gLoaded;
  void* library = dlopen(OSTREL_GDAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : OSTREL_GDAL_LIBRARY " cannot be loaded";
    return nullptr;
  }
  GdalApi found;
  const char* missing = nullptr;
#define OSTREL_GDAL_RESOLVE(name)                                                 \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
  if (found.name == nullptr && missing == nullptr) missing = #name;
  OSTREL_GDAL_FUNCTIONS(OSTREL_GDAL_RESOLVE)
#undef OSTREL_GDAL_RESOLVE
  if (missing != nullptr) {
    error = std::string(OSTREL_GDAL_LIBRARY " has no ") + missing;
    dlclose(library);
    return nullptr;
  }
  api = found;
  gLoaded = &api;
  return gLoaded;
}
#undef OSTREL_GDAL_FUNCTIONS

// How the byte bands of a raster become colours.
enum class BandLayout { kUnsupported, kGrey, kPalette, kRgb, kRgba };

struct PaletteEntry {
  gdi::Pixel pixel = gdi::kBlackPixel;
  uint8_t alpha = 255;
  uint8_t red = 0, green = 0, blue = 0;
};

// A screen range lo..hi-1 (half-open).
struct Span {
  int32_t lo = 0, hi = 0;
  bool Empty() const { return hi <= lo; }
};

// The part of the screen range first..end-1, cut to clipLo..clipHi-1, whose
// pixel centres fall on the raster: screen pixel i samples the raster at
// origin + (i + 0.5 - first) x step, which must lie in 0..count.
Span SampledSpan(int32_t first, int32_t end, int32_t clipLo, int32_t clipHi, double origin, double step,
                 int32_t count) {
  const double lo = std::max<double>(first, clipLo);
  const double hi = std::min<double>(end, clipHi);
  if (!(hi > lo) || !(step > 0)) return {};
  const double onFirst = std::ceil(first - 0.5 - origin / step);
  const double pastLast = std::ceil(first - 0.5 + (count - origin) / step);
  if (!std::isfinite(onFirst) || !std::isfinite(pastLast)) return {};
  const double a = std::clamp(onFirst, lo, hi);
  const double b = std::clamp(pastLast, lo, hi);
  return {int32_t(a), int32_t(b)};
}

// A byte channel of the colour already there, widened from five bits.
uint8_t Blend(uint8_t source, unsigned there5, unsigned alpha) {
  const unsigned there = gdi::WidenChannel5(there5);
  return uint8_t((source * alpha + there * (255 - alpha) + 127) / 255);
}

gdi::Pixel BlendPixel(gdi::Pixel there, uint8_t red, uint8_t green, uint8_t blue, unsigned alpha) {
  return gdi::PackRgb555(Blend(red, there >> 10, alpha), Blend(green, there >> 5, alpha), Blend(blue, there, alpha));
}

class GdalRasterDataset final : public RasterDataset {
 public:
  GdalRasterDataset(const GdalApi& api, GDALDatasetH handle) : gdal_(api), handle_(handle) {
    width_ = gdal_.GDALGetRasterXSize(handle_);
    height_ = gdal_.GDALGetRasterYSize(handle_);
    hasGeoTransform_ = gdal_.GDALGetGeoTransform(handle_, geo_.data()) == CE_None;
    ReadProjection();
    layout_ = ReadBandLayout();
  }
  ~GdalRasterDataset() override { Close(); }

  void GetSize(RasterSize& size) const override { size = {width_, height_}; }

  void GetExtent(RasterExtent& extent) const override {
    // The bounding box of the four corners (north-up: the corners themselves).
    const double xs[4] = {geo_[0], geo_[0] + width_ * geo_[1], geo_[0] + height_ * geo_[2],
                          geo_[0] + width_ * geo_[1] + height_ * geo_[2]};
    const double ys[4] = {geo_[3], geo_[3] + width_ * geo_[4], geo_[3] + height_ * geo_[5],
                          geo_[3] + width_ * geo_[4] + height_ * geo_[5]};
    extent = {*std::min_element(xs, xs + 4), *std::max_element(xs, xs + 4), *std::min_element(ys, ys + 4),
              *std::max_element(ys, ys + 4)};
  }

  const char* ProjectionText() const override { return wkt_.c_str(); }

  bool Draw(gdi::RasterDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
            const RasterExtent& map) override;

  void Close() override {
    if (handle_ != nullptr) gdal_.GDALClose(handle_);
    handle_ = nullptr;
  }

  bool IsValid() const override {
    return handle_ != nullptr && !readFailed_ && layout_ != BandLayout::kUnsupported && IsNorthUp();
  }

 private:
  bool IsNorthUp() const {
    return hasGeoTransform_ && std::all_of(geo_.begin(), geo_.end(), [](double v) { return std::isfinite(v); }) &&
           geo_[2] == 0 && geo_[4] == 0 && geo_[1] > 0 && geo_[5] < 0;
  }

  void ReadProjection() {
    OGRSpatialReferenceH srs = gdal_.GDALGetSpatialRef(handle_);
    if (srs == nullptr) return;
    char* text = nullptr;
    const char* const options[] = {"FORMAT=WKT1_GDAL", nullptr};
    if (gdal_.OSRExportToWktEx(srs, &text, options) == OGRERR_NONE && text != nullptr) wkt_ = text;
    gdal_.VSIFree(text);
  }

  BandLayout ReadBandLayout() {
    const int count = gdal_.GDALGetRasterCount(handle_);
    if (count != 1 && count != 3 && count != 4) return BandLayout::kUnsupported;
    for (int b = 1; b <= count; ++b) {
      if (gdal_.GDALGetRasterDataType(gdal_.GDALGetRasterBand(handle_, b)) != GDT_Byte) return BandLayout::kUnsupported;
    }
    if (count == 3) return BandLayout::kRgb;
    if (count == 4) {
      GDALRasterBandH alpha = gdal_.GDALGetRasterBand(handle_, 4);
      return gdal_.GDALGetRasterColorInterpretation(alpha) == GCI_AlphaBand ? BandLayout::kRgba : BandLayout::kRgb;
    }
    GDALRasterBandH band = gdal_.GDALGetRasterBand(handle_, 1);
    GDALColorTableH table = gdal_.GDALGetRasterColorTable(band);
    if (gdal_.GDALGetRasterColorInterpretation(band) != GCI_PaletteIndex || table == nullptr) return BandLayout::kGrey;
    if (gdal_.GDALGetPaletteInterpretation(table) != GPI_RGB) return BandLayout::kUnsupported;
    const int entries = std::min(gdal_.GDALGetColorEntryCount(table), 256);
    for (int i = 0; i < entries; ++i) {
      const GDALColorEntry* e = gdal_.GDALGetColorEntry(table, i);
      if (e == nullptr) continue;
      auto channel = [](short v) { return uint8_t(std::clamp<int>(v, 0, 255)); };
      PaletteEntry& p = palette_[size_t(i)];
      p.red = channel(e->c1);
      p.green = channel(e->c2);
      p.blue = channel(e->c3);
      p.alpha = channel(e->c4);
      p.pixel = gdi::PackRgb555(p.red, p.green, p.blue);
    }
    // Indices past the table's end draw black.
    return BandLayout::kPalette;
  }

  int BandCount() const {
    switch (layout_) {
      case BandLayout::kRgb:
        return 3;
      case BandLayout::kRgba:
        return 4;
      default:
        return 1;
    }
  }

  // Reads the buffer of width x height samples of the source window.
  bool Read(double xOff, double yOff, double xSize, double ySize, int width, int height,
            std::vector<uint8_t>& buffer) const;
  void Put(gdi::Pixel& there, const uint8_t* sample) const;

  const GdalApi& gdal_;
  GDALDatasetH handle_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  std::array<double, 6> geo_ = {0, 1, 0, 0, 0, 1};
  bool hasGeoTransform_ = false;
  bool readFailed_ = false;
  std::string wkt_;
  BandLayout layout_ = BandLayout::kUnsupported;
  std::array<PaletteEntry, 256> palette_{};
};

bool GdalRasterDataset::Read(double xOff, double yOff, double xSize, double ySize, int width, int height,
                             std::vector<uint8_t>& buffer) const {
  // The whole-pixel window around the fractional one, as GDAL expects it:
  // its start at or before the fractional start, its size the rounded one.
  const int nXOff = std::clamp<int>(int(std::floor(std::max(xOff, 0.0))), 0, width_ - 1);
  const int nYOff = std::clamp<int>(int(std::floor(std::max(yOff, 0.0))), 0, height_ - 1);
  const int nXSize = std::clamp<int>(int(std::min(std::floor(xSize + 0.5), double(width_))), 1, width_ - nXOff);
  const int nYSize = std::clamp<int>(int(std::min(std::floor(ySize + 0.5), double(height_))), 1, height_ - nYOff);

  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = GRIORA_NearestNeighbour;
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = xOff;
  extra.dfYOff = yOff;
  extra.dfXSize = xSize;
  extra.dfYSize = ySize;

  const int bands = BandCount();
  int bandMap[4] = {1, 2, 3, 4};
  buffer.assign(size_t(width) * size_t(height) * size_t(bands), 0);
  const CPLErr err = gdal_.GDALDatasetRasterIOEx(handle_, GF_Read, nXOff, nYOff, nXSize, nYSize, buffer.data(), width,
                                           height, GDT_Byte, bands, bandMap, bands, GSpacing(bands) * width, 1,
                                           &extra);
  return err == CE_None;
}

void GdalRasterDataset::Put(gdi::Pixel& there, const uint8_t* s) const {
  switch (layout_) {
    case BandLayout::kGrey:
      there = gdi::PackRgb555(s[0], s[0], s[0]);
      break;
    case BandLayout::kRgb:
      there = gdi::PackRgb555(s[0], s[1], s[2]);
      break;
    case BandLayout::kRgba:
      if (s[3] == 255) {
        there = gdi::PackRgb555(s[0], s[1], s[2]);
      } else if (s[3] != 0) {
        there = BlendPixel(there, s[0], s[1], s[2], s[3]);
      }
      break;
    case BandLayout::kPalette: {
      const PaletteEntry& p = palette_[s[0]];
      if (p.alpha == 255) {
        there = p.pixel;
      } else if (p.alpha != 0) {
        there = BlendPixel(there, p.red, p.green, p.blue, p.alpha);
      }
      break;
    }
    case BandLayout::kUnsupported:
      break;
  }
}

bool GdalRasterDataset::Draw(gdi::RasterDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             const RasterExtent& map) {
  gdi::Bitmap16* bitmap = dc.SelectedBitmap();
  if (!IsValid() || bitmap == nullptr || right <= left || bottom <= top) return false;
  if (!std::isfinite(map.minX) || !std::isfinite(map.maxX) || !std::isfinite(map.minY) ||
      !std::isfinite(map.maxY) || !(map.maxX > map.minX) || !(map.maxY > map.minY)) {
    return false;
  }
  // Raster pixel coordinates of the rectangle's top-left corner, and raster
  // pixels per screen pixel.
  const double originX = (map.minX - geo_[0]) / geo_[1];
  const double originY = (map.maxY - geo_[3]) / geo_[5];
  const double stepX = (map.maxX - map.minX) / geo_[1] / (double(right) - left);
  const double stepY = (map.minY - map.maxY) / geo_[5] / (double(bottom) - top);
  const gdi::Rect drawable = dc.DrawableRect();
  if (drawable.IsEmpty()) return false;
  const Span columns = SampledSpan(left, right, drawable.left, drawable.right + 1, originX, stepX, width_);
  const Span rows = SampledSpan(top, bottom, drawable.top, drawable.bottom + 1, originY, stepY, height_);
  if (columns.Empty() || rows.Empty()) return false;

  const int width = columns.hi - columns.lo, height = rows.hi - rows.lo;
  std::vector<uint8_t> buffer;
  if (!Read(originX + (columns.lo - double(left)) * stepX, originY + (rows.lo - double(top)) * stepY,
            width * stepX, height * stepY, width, height, buffer)) {
    readFailed_ = true;
    return false;
  }
  const size_t bands = size_t(BandCount());
  for (int r = 0; r < height; ++r) {
    gdi::Pixel* row = bitmap->Row(rows.lo + r) + columns.lo;
    const uint8_t* sample = buffer.data() + size_t(r) * size_t(width) * bands;
    for (int c = 0; c < width; ++c, sample += bands) Put(row[c], sample);
  }
  return true;
}

}  // namespace

bool RegisterGTiff(std::string* error) {
  std::string why;
  const GdalApi* loaded = LoadGdal(why);
  if (loaded == nullptr) {
    if (error != nullptr) *error = why;
    return false;
  }
  const GdalApi& gdal = *loaded;
  static const bool configured = [&gdal] {
    // Messages stay quiet: a file GDAL cannot read is reported by a null
    // dataset. Georeferencing comes from the GeoTIFF alone, and nothing is
    // written beside it. The block cache is kept small.
    gdal.CPLSetErrorHandler(gdal.CPLQuietErrorHandler);
    gdal.CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    gdal.CPLSetConfigOption("GDAL_GEOREF_SOURCES", "INTERNAL");
    gdal.GDALSetCacheMax64(kBlockCacheBytes);
    return true;
  }();
  (void)configured;
  if (gdal.GDALGetDriverByName("GTiff") == nullptr) gdal.GDALRegister_GTiff();
  if (gdal.GDALGetDriverByName("GTiff") != nullptr) return true;
  if (error != nullptr) *error = OSTREL_GDAL_LIBRARY " has no GeoTIFF driver";
  return false;
}

std::unique_ptr<RasterDataset> OpenRasterMap(const std::filesystem::path& path) {
  if (gLoaded == nullptr || path.empty()) return nullptr;
  const GdalApi& gdal = *gLoaded;
  if (gdal.GDALGetDriverByName("GTiff") == nullptr) return nullptr;
  std::error_code ec;
  const std::string name = std::filesystem::absolute(path, ec).string();
  // GDAL reads "/vsi..." names as virtual file systems: only plain files.
  if (ec || name.rfind("/vsi", 0) == 0) return nullptr;
  const char* const drivers[] = {"GTiff", nullptr};
  const char* const noSideFiles[] = {nullptr};
  GDALDatasetH handle =
      gdal.GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, noSideFiles);
  if (handle == nullptr) return nullptr;
  return std::make_unique<GdalRasterDataset>(gdal, handle);
}

}  // namespace ostrel::raster
