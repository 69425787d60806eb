#include "mapview/raster/raster_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "frame/base/compare_no_case.h"
#include "frame/device/map_refresh_flags.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_paths.h"
#include "geodesy/datums/datum_table.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_transform.h"
#include "platform/storage/device_path.h"

namespace ostrel {
namespace {

// The longitude and latitude range of the map's integer units (0.00001
// degree); a raster must lie inside it.
constexpr double kLongitudeLimit = 180.864;
constexpr double kLatitudeLimit = 91.008;

// Set once GDAL's GeoTIFF driver is registered; a failed registration is
// tried again at the next open.
bool gLibraryReady = false;

bool ExtentFitsTheMap(const raster::RasterExtent& e) {
  return std::isfinite(e.minX) && std::isfinite(e.maxX) && std::isfinite(e.minY) && std::isfinite(e.maxY) &&
         e.minX < e.maxX && e.minY < e.maxY && e.minX >= -kLongitudeLimit && e.maxX <= kLongitudeLimit &&
         e.minY >= -kLatitudeLimit && e.maxY <= kLatitudeLimit;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && CompareNoCase(text.substr(text.size() - end.size()), end) == 0;
}

}  // namespace

bool IsWgs84GeographicWkt(std::string_view wkt) {
  const size_t start = wkt.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || wkt.substr(start, 7) != "GEOGCS[") return false;
  return wkt.find("DATUM[\"WGS_1984\"") != std::string_view::npos &&
         wkt.find("UNIT[\"degree\"") != std::string_view::npos;
}

bool IsRasterMapFileName(std::string_view devicePath) {
  const size_t slash = devicePath.find_last_of('\\');
  const std::string_view name = slash == std::string_view::npos ? devicePath : devicePath.substr(slash + 1);
  if (!storage::IsValidName(name) || name.find("..") != std::string_view::npos) return false;
  return (name.size() > 4 && EndsWithNoCase(name, ".tif")) || (name.size() > 5 && EndsWithNoCase(name, ".tiff"));
}

int RasterLayer::Open(std::string_view devicePath) {
  lastOpenPath_ = std::string(devicePath);
  Close();
  if (!IsRasterMapFileName(devicePath)) return 0;
  const auto hostPath = storage::MapDevicePath(devicePath);
  std::error_code ec;
  if (!hostPath || !std::filesystem::is_regular_file(*hostPath, ec)) return 0;
  // The raster library is loaded only now, for a file that may be a raster
  // map. Without it no raster map can be shown; the rest of the program does
  // not need it, and the stored choice stays for a later run.
  if (!gLibraryReady) {
    std::string why;
    if (!raster::RegisterGTiff(&why)) {
      std::fprintf(stderr, "ostrel: raster map %s not shown: GDAL is not available (%s)\n",
                   lastOpenPath_.c_str(), why.c_str());
      return 0;
    }
    gLibraryReady = true;
  }
  dataset_ = raster::OpenRasterMap(*hostPath);
  if (dataset_ == nullptr) return 0;
  raster::RasterExtent extent;
  dataset_->GetExtent(extent);
  if (!IsWgs84GeographicWkt(dataset_->ProjectionText()) || !dataset_->IsValid() || !ExtentFitsTheMap(extent)) {
    Close();
    return 0;
  }
  GetDatum(datum_, 0, kWgs84DatumIndex);
  return 1;
}

void RasterLayer::Close() {
  if (dataset_ != nullptr) dataset_->Close();
  dataset_.reset();
}

void RasterLayer::Draw() {
  if (dataset_ == nullptr || !dataset_->IsValid()) return;
  const MapTransform* transform = CurrentMapTransform();
  // A turned map cannot be matched by an upright rectangle of raster.
  if (transform == nullptr || transform->Valid == 0 || IsMapRotated() != 0) return;
  MapCanvas& canvas = GetMapCanvas();
  if (!canvas.IsCreated()) return;

  raster::RasterExtent extent;
  dataset_->GetExtent(extent);
  // Map coordinates are (longitude, minus latitude): the north-west corner
  // is the top-left one. The corners take the transform's exact path, as the
  // raster's pixels do: the integer fast path may be two pixels off, which
  // would cut the raster short of its outline.
  const MapImagePoint p0 = transform->MapToScreen(extent.minX, -extent.maxY);
  const MapImagePoint p1 = transform->MapToScreen(extent.maxX, -extent.minY);

  // The raster covers pixels p0 .. p1 - 1; the window is inclusive.
  SurfaceRect window;
  GetMapWindowRect(window);
  const int32_t left = std::max(p0.x, window.left), right = std::min(p1.x, window.right + 1);
  const int32_t top = std::max(p0.y, window.top), bottom = std::min(p1.y, window.bottom + 1);
  if (left >= right || top >= bottom) return;

  raster::RasterSize size;
  dataset_->GetSize(size);
  const double shownWidth = double(p1.x) - p0.x, shownHeight = double(p1.y) - p0.y;
  if (minRatio_ * size.width <= shownWidth && shownWidth <= maxRatio_ * size.width &&
      minRatio_ * size.height <= shownHeight && shownHeight <= maxRatio_ * size.height) {
    // The map rectangle under the clipped rectangle's outer pixel edges
    // (pixel k covers k - 0.5 .. k + 0.5); pixels whose centres fall off the
    // raster are left to the map beneath.
    const MapPoint a = transform->ScreenToMapD(left - 0.5, top - 0.5);
    const MapPoint b = transform->ScreenToMapD(right - 0.5, bottom - 0.5);
    const raster::RasterExtent shown{a.X, b.X, -b.Y, -a.Y};
    const CanvasPoint c0 = MapImageToCanvas({left, top}), c1 = MapImageToCanvas({right, bottom});
    dataset_->Draw(canvas.Raster(), c0.x, c0.y, c1.x, c1.y, shown);
  }
  // Drawn over the raster, so that all four sides show.
  DrawRasterOutline(p0.x, p0.y, p1.x, p1.y);
}

RasterLayer& GetRasterLayer() {
  static RasterLayer layer;
  return layer;
}

void DrawRasterMapLayer() { GetRasterLayer().Draw(); }

void DrawRasterOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
  LineStyle saved;
  GetLineStyle(saved);
  LineStyle outline;
  outline.width = 1;
  outline.pattern = 0xFFFF;
  outline.rasterMode = 0;
  outline.colorChoice = 0;
  SetLineStyle(outline);
  SurfaceRect window;
  GetMapWindowRect(window);
  const SurfaceLine sides[4] = {
      {{x0, y0}, {x1, y0}}, {{x1, y0}, {x1, y1}}, {{x1, y1}, {x0, y1}}, {{x0, y1}, {x0, y0}}};
  for (const SurfaceLine& side : sides) {
    SurfaceLine visible;
    if (ClipLineToRect(side, window, visible) != 0) DrawMapLine(visible.from, visible.to);
  }
  SetLineStyle(saved);
  SetCurrentSurface(surface);
}

void OpenStoredRasterMap() {
  RasterLayer& layer = GetRasterLayer();
  layer.Close();
  std::string name = ReadSettingText(setting::RasterMapFile);
  int root = ReadSetting(setting::RasterMapStorage);
  if (!name.empty()) {
    std::string path = BuildStoragePath(name, root);
    if (!path.empty()) layer.Open(path);
  }
  RequestMapRefresh(kMapRefreshFull);
}

}  // namespace ostrel
